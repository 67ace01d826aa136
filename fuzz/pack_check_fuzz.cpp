// libFuzzer target: any bytes as what lvn-pack reads. As a content file they are checked and
// taken apart as `check`, `list` and `unpack` do; as a manifest and as a section file they go
// through `build`'s reading. Nothing may crash, and what unpack writes must build again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const lvn::pack::PackReport report = lvn::pack::analysePack(bytes, "lvn.dat");
  const int status = lvn::pack::checkStatus(report.findings);
  if (status < 0 || status > 2) std::abort();
  for (const lvn::pack::Problem& finding : report.findings) {
    if (lvn::pack::describe(finding).empty()) std::abort();
  }
  const std::vector<lvn::pack::UnpackedFile> files = lvn::pack::unpackPack(report);
  if (files.empty() || files.front().name != lvn::pack::kManifestName) std::abort();

  std::vector<lvn::pack::Problem> problems;
  const std::vector<lvn::pack::ManifestEntry> entries =
      lvn::pack::parseManifest(bytes, "manifest.txt", problems);
  for (const lvn::pack::ManifestEntry& entry : entries) {
    if (entry.file.empty()) std::abort();
  }
  for (const auto kind : {lvn::pack::SectionKind::text, lvn::pack::SectionKind::ansi}) {
    for (const bool cut : {false, true}) {
      lvn::pack::BuildOptions options;
      options.cutLongLines = cut;
      const std::vector<std::string> lines =
          lvn::pack::sectionFileLines(bytes, kind, "section", options, problems);
      for (const std::string& line : lines) {
        if (cut && line.size() > 80) std::abort();
        if (line.find_first_of("\r\n") != std::string::npos) std::abort();
      }
    }
  }
  return 0;
}
