// Packs as their makers handle them: a folder of section files listed in manifest.txt, built
// into the content file; a content file taken apart again; and a content file checked for what
// the menu would do with it. Every reading goes through the menu's own content-file and loader
// operations, so the answers are the menu's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lvn::pack {

inline constexpr char kManifestName[] = "manifest.txt";

enum class SectionKind { text, ansi };

struct ManifestEntry {
  SectionKind kind = SectionKind::text;
  std::string file;  // relative to the pack's folder
  int line = 0;      // the manifest line it came from
};

// A fault that keeps a pack from being built, or a finding of `check`.
enum class Severity { warning, error };
struct Problem {
  Severity severity = Severity::error;
  std::string file;  // the file it is in
  int line = 0;      // 1-based line in that file; 0 for the file as a whole
  int section = 0;   // 0 when it is about no one section
  std::string message;
};
// "FILE:LINE: error: section N: message"
std::string describe(const Problem& problem);

// Reads a manifest: `text FILE` or `ansi FILE` a line, blank lines and '#' lines ignored.
// Faults go to `problems`.
std::vector<ManifestEntry> parseManifest(std::string_view text, const std::string& name,
                                         std::vector<Problem>& problems);

struct BuildOptions {
  bool cutLongLines = false;  // cut lines to 80 characters instead of refusing them
};

// The lines one section file contributes: CR LF, LF or CR line ends; for ANSI files the 0x1A
// mark and everything after it (a SAUCE record) left out. Refusals go to `problems`.
std::vector<std::string> sectionFileLines(std::string_view bytes, SectionKind kind,
                                          const std::string& name, const BuildOptions& options,
                                          std::vector<Problem>& problems);

// The content file for the pack folder `directory`. Files that cannot be read are problems too;
// the result is meaningful only when no error was added.
std::string buildPack(const std::string& directory, const BuildOptions& options,
                      std::vector<Problem>& problems);

// One section of a content file as the menu sees it.
struct SectionSummary {
  int number = 0;
  int firstLine = 0;            // line of the file the section starts on
  std::string item;             // the menu item that shows it; empty for none
  bool shownAsAnsi = false;     // what that item does with it
  bool hasEscape = false;       // holds ESC, so most likely ANSI art
  bool hasSeparator = false;    // ended by a separator line (not by the end of the file)
  int lines = 0;                // separator not counted
  std::size_t longestLine = 0;  // before the menu's cut to 80
  int documentRows = 0;         // lastRow once loaded as the viewer loads it; 0 for text
  int neededRows = 0;           // rows its lines reach, kept or not
  std::string firstText;        // its first line, as read
  std::vector<std::string> rawLines;
};

struct PackReport {
  std::vector<SectionSummary> sections;
  std::vector<Problem> findings;
};

// Reads a content file (`name` names it in findings) and checks it.
PackReport analysePack(std::string_view bytes, const std::string& name);
// 0 nothing found, 1 warnings only, 2 errors.
int checkStatus(const std::vector<Problem>& findings);

// The files of an unpacked pack: file name → bytes, the manifest included, in manifest order.
struct UnpackedFile {
  std::string name;
  std::string bytes;
};
std::vector<UnpackedFile> unpackPack(const PackReport& report);

}  // namespace lvn::pack
