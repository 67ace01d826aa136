// lvn-pack import: a scene file re-encoded in the form a pack's content file holds (CR LF lines
// of at most 80 bytes, the colour codes the pack's viewer reads), checked cell by cell against
// the original by loading the result with the viewer's own loader.
#pragma once

#include <string>
#include <vector>

namespace lvn::tools {

struct ImportOptions {
  bool nearest = false;  // colours beyond the 16 (or the file's own palette) to the nearest
};

struct ImportResult {
  std::string bytes;               // the section's lines, each ended by CR LF
  std::vector<std::string> notes;  // what the user should know (bright backgrounds, ...)
};

// Throws ToolError naming `path` and saying what the pack's viewer could not show.
ImportResult importScene(const std::string& path, const std::string& bytes,
                         const ImportOptions& options);

}  // namespace lvn::tools
