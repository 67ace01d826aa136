/*
 * Reads and writes the menu's pack file. analysePack splits the pack at separator lines as the
 * menu's reader does and summarises each section. It loads the sections treated as ANSI into the
 * viewer's document to count their rows, and then adds errors and warnings for what the menu, the
 * reader and the viewer would show wrongly. checkStatus folds the findings into an exit status.
 * unpackPack turns a report into a manifest plus one numbered file per section. buildPack reverses
 * that: parseManifest supplies the entries, and sectionFileLines turns each file into menu lines,
 * which are joined with separator lines. loadSection shares the content-file state and the
 * document with the viewer's loader, so it resets and releases them around each use.
 */
#include "common/pack.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "common/tool_support.h"
#include "pc/cp437.h"
#include "pc/runtime_error.h"
#include "pc/text_file.h"
#include "program/ansi/document.h"
#include "program/content/content_file.h"
#include "program/shell/shell.h"

namespace lvn::pack {

namespace {

// analysePack reports any bytes after this mark as unread, and sectionFileLines drops it together
// with everything after it.
constexpr char kEndOfTextMark = 0x1A;
constexpr char kEscape = 0x1B;
constexpr int kLongLinesNamed = 3;  // a file's long lines named one by one; the rest counted
constexpr std::string_view kSeparator = kSectionSeparator;
// The characters that end an escape sequence for endsInsideSequence and unknownSequence; a letter
// outside this set ends nothing.
constexpr std::string_view kSequenceFinals =
    "\x0E"
    "ABCDHJKfhmsu";

Problem error(const std::string& file, int line, int section, std::string message) {
  return {Severity::error, file, line, section, std::move(message)};
}
Problem warning(const std::string& file, int line, int section, std::string message) {
  return {Severity::warning, file, line, section, std::move(message)};
}

// " (and 2 more lines)" after the first of several; `what` is singular.
std::string andMore(int more, std::string_view what) {
  // For example, more = 1 with "line" gives " (and 1 more line)", 2 gives "lines", and 0 or less
  // gives nothing.
  if (more <= 0) return "";
  return " (and " + std::to_string(more) + " more " + std::string(what) + (more > 1 ? "s" : "") +
         ")";
}

// The lines that show one fault: how many, and the first of them.
struct LineTally {
  int count = 0;
  int first = 0;
  void add(int line) {
    // count++ == 0 holds only on the first call, so first keeps the first line added. Callers add
    // lines in file order, so that is the earliest.
    if (count++ == 0) first = line;
  }
  // " (and N more ...)" for all but the first.
  std::string more(std::string_view what = "line") const { return andMore(count - 1, what); }
};

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// True when the line, scanned as the interpreter scans it, ends inside an escape sequence.
bool endsInsideSequence(std::string_view line) {
  // For "\x1b[1;": ESC is at 0, i jumps to 2, and '1' and ';' end nothing, so the result is true.
  // For "\x1b[0m" the 'm' finishes the sequence, so the result is false.
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] != kEscape) {
      ++i;
      continue;
    }
    i += 2;  // ESC and the character after it, which is never looked at
    // ESC as the very last byte leaves i past the end. ESC followed by exactly one byte leaves the
    // inner loop nothing to scan, so finished stays false. Both count as unfinished.
    if (i > line.size()) return true;
    bool finished = false;
    while (i < line.size() && !finished) {
      finished = kSequenceFinals.find(line[i]) != std::string_view::npos;
      ++i;
    }
    if (!finished) return true;
  }
  return false;
}

// The first escape sequence in the line whose collection meets a letter that ends no sequence
// (ESC[2M): the viewer goes on collecting, so the text after it, up to the next letter that
// does end one, is swallowed. Gives the sequence up to that letter, ESC spelled out; or "".
std::string unknownSequence(std::string_view line) {
  // Inside a sequence, digits and punctuation keep collecting. A final character ends the sequence
  // cleanly, and the search moves on to the next ESC.
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] != kEscape) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    i += 2;
    while (i < line.size()) {
      const char c = line[i++];
      // The final check comes before the letter check, so letters in kSequenceFinals never count
      // as unknown.
      if (kSequenceFinals.find(c) != std::string_view::npos) break;
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        // For "\x1b[2M", start is the ESC and i stops after the M, so the substring is "[2M" and
        // the result is "ESC[2M".
        return "ESC" + displaySafely(line.substr(start + 1, i - start - 1), 20);
      }
    }
  }
  return {};
}

// True when every byte of 0x80 and up belongs to a well-formed UTF-8 sequence and there is at
// least one: text written as UTF-8, which the menu shows as code page 437.
bool looksLikeUtf8(const std::vector<std::string>& lines) {
  // Plain ASCII leaves any false, so pure ASCII sections are not called UTF-8.
  bool any = false;
  for (const std::string& line : lines) {
    std::string_view rest(line);
    while (!rest.empty()) {
      if (static_cast<std::uint8_t>(rest.front()) < 0x80) {
        rest.remove_prefix(1);
        continue;
      }
      const std::size_t length = tools::utf8SequenceLength(rest);
      // One malformed sequence anywhere rules out the whole section.
      if (length == 0) return false;
      any = true;
      rest.remove_prefix(length);
    }
  }
  return any;
}

// An empty line counts as blank, since it holds no byte other than space or tab.
bool isBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Every line of the text as the menu's reader splits it, whole (no cut), with a line number.
std::vector<std::string> readWholeLines(std::string_view bytes, const std::string& name) {
  // The maximum length asks the reader for whole lines. If the bytes cannot be opened, a ToolError
  // names the file.
  TextFileReader reader;
  if (!reader.openMemory(bytes, name)) throw tools::ToolError{name + ": cannot be read"};
  std::vector<std::string> lines;
  while (!reader.atEnd()) lines.push_back(reader.readLine(std::numeric_limits<std::size_t>::max()));
  reader.close();
  return lines;
}

// The section as the menu hands it to the viewer, loaded by the viewer's loader: its lastRow,
// and the rows it would need, which the cursor tells once the loader has stopped keeping rows.
void loadSection(std::string_view bytes, const std::string& name, SectionSummary& section) {
  if (section.number > 255) return;  // the menu counts sections in a byte
  // The content-file state is shared, so it is cleared before the pack is opened and again once
  // the section has been copied out.
  resetContentFileState();
  openContentMemory(bytes, name);
  std::string workFile;
  // copySection hands over the section's lines, and each one gets CRLF back so the work file has
  // the layout of a file on disk.
  copySection(section.number, [&workFile](std::string_view line) {
    workFile.append(line);
    workFile += "\r\n";
  });
  resetContentFileState();
  loadAnsiText(workFile);
  section.documentRows = document().lastRow;
  // Once rows stop being kept, lastRow no longer grows, but the cursor still does. For 30 lines,
  // documentRows comes out as 31, the 30 rows plus the separator's.
  section.neededRows = std::max<int>(document().lastRow, document().cursorRow - 1);
  // The document is shared, so it is released after reading so that the next section loads into a
  // fresh one.
  releaseDocument();
}

}  // namespace

std::string describe(const Problem& problem) {
  std::string text = problem.file;
  // A char, not a one-character string, before '+': GCC 12's -O3 -Wrestrict (bug 105329).
  if (problem.line > 0) text += ':' + std::to_string(problem.line);
  text += problem.severity == Severity::error ? ": error: " : ": warning: ";
  if (problem.section > 0) text += "section " + std::to_string(problem.section) + ": ";
  return text + problem.message;
}

std::vector<ManifestEntry> parseManifest(std::string_view text, const std::string& name,
                                         std::vector<Problem>& problems) {
  std::vector<ManifestEntry> entries;
  // Every physical line is counted, comments and blank lines included, so entries and errors name
  // the file's own line numbers.
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // With no LF left, the rest of the text is the last line and the loop ends after it.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // A CR before the LF is dropped, so CRLF and LF manifests read alike.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    // Blank lines and lines starting with '#' are skipped, though they still count toward the line
    // numbers.
    if (line.empty() || line.front() == '#') continue;
    std::size_t kindEnd = 0;
    while (kindEnd < line.size() && !isBlank(line[kindEnd])) ++kindEnd;
    const std::string_view kind = line.substr(0, kindEnd);
    // The file name is everything after the first word, with leading blanks trimmed; inner spaces
    // stay, as in "01 intro.txt".
    std::string_view file = line.substr(kindEnd);
    while (!file.empty() && isBlank(file.front())) file.remove_prefix(1);
    // A bad kind or a missing file name adds an error for the line and no entry, and parsing goes
    // on with the next line.
    if ((kind != "text" && kind != "ansi") || file.empty()) {
      problems.push_back(
          error(name, lineNumber, 0,
                "expected 'text FILE' or 'ansi FILE', not '" + displaySafely(line, 60) + "'"));
      continue;
    }
    entries.push_back(
        {kind == "ansi" ? SectionKind::ansi : SectionKind::text, std::string(file), lineNumber});
  }
  return entries;
}

std::vector<std::string> sectionFileLines(std::string_view bytes, SectionKind kind,
                                          const std::string& name, const BuildOptions& options,
                                          std::vector<Problem>& problems) {
  // Everything from the first 0x1A on is dropped, whatever the kind.
  const std::size_t mark = bytes.find(kEndOfTextMark);
  if (mark != std::string_view::npos) {
    // In art the mark starts the SAUCE record; in a text only a final DOS end mark is harmless.
    if (kind == SectionKind::text && mark + 1 != bytes.size()) {
      const auto line = 1 + std::count(bytes.begin(), bytes.begin() + mark, '\n');
      problems.push_back(error(name, static_cast<int>(line), 0,
                               "a 0x1A byte here would end the menu's reading of the whole file"));
    }
    bytes = bytes.substr(0, mark);
  }
  std::vector<std::string> lines;
  int lineNumber = 0;
  int longLines = 0;
  std::size_t position = 0;
  while (position < bytes.size()) {
    ++lineNumber;
    // A line ends at CR, at LF, or at the end of the bytes. CRLF is taken as one end, so
    // "a\r\n\r\nb" gives "a", "" and "b". A trailing line end adds no empty last line, and empty
    // input gives no lines.
    std::size_t end = bytes.find_first_of("\r\n", position);
    if (end == std::string_view::npos) end = bytes.size();
    std::string line(bytes.substr(position, end - position));
    position = end + 1;
    if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n') ++position;
    // A line that equals the separator is still kept, so the returned lines show where the menu
    // would end the section.
    if (line == kSeparator) {
      problems.push_back(error(name, lineNumber, 0,
                               "this line is the section separator; the menu would end the "
                               "section here"));
    }
    // With cutLongLines the line is silently cut to kContentLineLength. Without it, the first
    // kLongLinesNamed long lines are named one by one and the rest are only counted.
    if (line.size() > kContentLineLength) {
      if (options.cutLongLines) {
        line.resize(kContentLineLength);
      } else if (++longLines <= kLongLinesNamed) {
        problems.push_back(error(name, lineNumber, 0,
                                 "line is " + std::to_string(line.size()) +
                                     " characters long; the menu keeps the first 80 (--cut "
                                     "cuts it)"));
      }
    }
    lines.push_back(std::move(line));
  }
  // For example, 5 long lines give 3 named errors and "2 more lines are over 80 characters".
  if (longLines > kLongLinesNamed) {
    problems.push_back(
        error(name, 0, 0,
              std::to_string(longLines - kLongLinesNamed) + " more lines are over 80 characters"));
  }
  return lines;
}

std::string buildPack(const std::string& directory, const BuildOptions& options,
                      std::vector<Problem>& problems) {
  const std::filesystem::path folder(directory);
  const std::string manifestPath = (folder / kManifestName).string();
  std::string manifest;
  try {
    manifest = tools::readWholeFile(manifestPath);
  } catch (const tools::ToolError& failure) {
    // The problem already names the manifest: the cause alone follows.
    const std::string prefix = manifestPath + ": ";
    problems.push_back(error(
        manifestPath, 0, 0,
        failure.what.starts_with(prefix) ? failure.what.substr(prefix.size()) : failure.what));
    // Nothing can be built without the manifest, so the result is empty and the only problem names
    // the manifest.
    return {};
  }
  const std::vector<ManifestEntry> entries = parseManifest(manifest, manifestPath, problems);
  std::string content;
  // Sections are numbered by manifest entry, so a file that cannot be read still gets its number
  // even though none of its bytes are appended.
  int section = 0;
  for (const ManifestEntry& entry : entries) {
    ++section;
    const std::string path = (folder / entry.file).string();
    std::string bytes;
    try {
      bytes = tools::readWholeFile(path);
    } catch (const tools::ToolError& failure) {
      problems.push_back(error(manifestPath, entry.line, section, failure.what));
      continue;
    }
    const SectionUse use = sectionUse(section);
    // Only positions the menu shows an item for are checked; an empty item means no use to compare
    // against.
    if (!use.item.empty() && use.ansi != (entry.kind == SectionKind::ansi)) {
      problems.push_back(warning(
          manifestPath, entry.line, section,
          "\"" + use.item + "\" shows it " + (use.ansi ? "as ANSI art" : "in the text reader") +
              ", but the manifest says " + (entry.kind == SectionKind::ansi ? "ansi" : "text")));
    }
    // Lines are appended even when sectionFileLines reports errors, so callers must check problems
    // rather than an empty result.
    for (const std::string& line : sectionFileLines(bytes, entry.kind, path, options, problems)) {
      content += line;
      content += "\r\n";
    }
    // Each section ends with the separator line, the same layout section() builds in memory.
    content += kSeparator;
    content += "\r\n";
  }
  // Too few entries is an error; more entries are added without complaint here, and analysePack
  // warns about them.
  if (entries.size() < kSectionsInUse) {
    problems.push_back(error(
        manifestPath, 0, 0,
        "the manifest lists " + std::to_string(entries.size()) + " sections; the menu needs 14"));
  }
  return content;
}

namespace {

// What the text reader will show wrongly in a section it shows.
void readerFindings(const std::string& name, const SectionSummary& section, bool inReader,
                    std::vector<Problem>& findings) {
  // Only sections the menu shows in the text reader are judged here.
  if (!inReader) return;
  const int n = section.number;
  const int lastShown = lastReaderEntryShown(n, section.lines);
  // unseen starts after the last line the reader scrolls to, clamped to the section's size.
  const auto unseen = section.rawLines.begin() + std::min(lastShown, section.lines);
  if (section.lines + 1 <= kReaderLineCount && section.lines > lastShown &&
      !std::all_of(unseen, section.rawLines.end(), isBlankLine)) {
    findings.push_back(warning(name, section.firstLine + lastShown, n,
                               "the reader scrolls no further than line " +
                                   std::to_string(lastShown) + ", so lines " +
                                   std::to_string(lastShown + 1) + " to " +
                                   std::to_string(section.lines) + " are never shown"));
  }
  LineTally fullLines;
  LineTally tabs;
  for (std::size_t i = 0; i < section.rawLines.size(); ++i) {
    const std::string& text = section.rawLines[i];
    const int at = section.firstLine + static_cast<int>(i);
    // Longer lines are reported as long lines by analysePack; only lines of exactly the limit land
    // here.
    if (text.size() == kContentLineLength) fullLines.add(at);
    if (text.find('\t') != std::string::npos) tabs.add(at);
  }
  if (fullLines.count > 0) {
    findings.push_back(warning(name, fullLines.first, n,
                               "line is exactly 80 characters; the reader's row wraps and shows "
                               "the next line one row further down" +
                                   fullLines.more()));
  }
  if (tabs.count > 0) {
    findings.push_back(
        warning(name, tabs.first, n,
                "a tab, which the reader shows as a circle glyph, not as spaces" + tabs.more()));
  }
}

// What the viewer will show wrongly in an ANSI section.
void ansiFindings(const std::string& name, const SectionSummary& section,
                  std::vector<Problem>& findings) {
  const int n = section.number;
  LineTally split;
  LineTally unknown;
  std::string firstSequence;
  for (std::size_t i = 0; i < section.rawLines.size(); ++i) {
    const std::string& text = section.rawLines[i];
    const int at = section.firstLine + static_cast<int>(i);
    // kept is the part of the line the menu keeps.
    const std::string_view kept = std::string_view(text).substr(0, kContentLineLength);
    // Lines cut at column 80 are reported as such.
    if (text.size() < kContentLineLength && endsInsideSequence(kept)) split.add(at);
    const std::string sequence = unknownSequence(kept);
    if (!sequence.empty()) {
      // Only the first unknown sequence is spelled out; later lines only raise the count.
      if (unknown.count == 0) firstSequence = sequence;
      unknown.add(at);
    }
  }
  if (split.count > 0) {
    findings.push_back(warning(name, split.first, n,
                               "an escape sequence runs on past the line end; the viewer drops "
                               "it, and its rest on the next line shows as text" +
                                   split.more()));
  }
  if (unknown.count > 0) {
    findings.push_back(warning(name, unknown.first, n,
                               firstSequence +
                                   " is no sequence the viewer knows; it swallows the text after "
                                   "it up to the next of A B C D H J K f h m s u" +
                                   unknown.more()));
  }
}

}  // namespace

PackReport analysePack(std::string_view bytes, const std::string& name) {
  PackReport report;
  std::vector<Problem>& findings = report.findings;

  const std::size_t mark = bytes.find(kEndOfTextMark);
  // readable is all the bytes before the first 0x1A, or all of them when there is none.
  const std::string_view readable = bytes.substr(0, mark);
  // A single 0x1A at the very end is no fault.
  if (mark != std::string_view::npos && mark + 1 < bytes.size()) {
    const auto line = 1 + std::count(readable.begin(), readable.end(), '\r');
    findings.push_back(error(name, static_cast<int>(line), 0,
                             "a 0x1A byte ends the readable text; the " +
                                 std::to_string(bytes.size() - mark - 1) +
                                 " bytes after it are never read"));
  }
  LineTally bareLineFeeds;
  int line = 1;
  for (std::size_t i = 0; i < readable.size(); ++i) {
    if (readable[i] == '\r') ++line;
    // An LF right after a CR is an ordinary line end; any other LF is counted on the CR-numbered
    // line it sits on.
    if (readable[i] == '\n' && (i == 0 || readable[i - 1] != '\r')) {
      bareLineFeeds.add(line);
    }
  }
  // A file with bare LFs and no CR at all is one line to the menu, and it is reported on its own
  // below.
  const bool lineFeedsOnly =
      bareLineFeeds.count > 0 && readable.find('\r') == std::string_view::npos;

  const std::vector<std::string> lines = readWholeLines(bytes, name);
  SectionSummary current;
  auto finishSection = [&](bool separated) {
    // Sections are numbered by their order in the file. current is moved out and then reset for
    // the next section.
    current.number = static_cast<int>(report.sections.size()) + 1;
    current.hasSeparator = separated;
    const SectionUse use = sectionUse(current.number);
    current.item = use.item;
    current.shownAsAnsi = use.ansi;
    report.sections.push_back(std::move(current));
    current = SectionSummary{};
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // firstLine is set at the first line of each section; for an empty section that is the line of
    // its separator.
    if (current.rawLines.empty() && current.firstLine == 0) {
      current.firstLine = static_cast<int>(i) + 1;
    }
    if (lines[i] == kSeparator) {
      finishSection(true);
      continue;
    }
    current.rawLines.push_back(lines[i]);
  }
  int trailingBlankLines = 0;
  // What follows the last separator is trailing blank lines when it is all blank and a section
  // already exists. Anything else that is not empty becomes a section with no separator, so "art
  // 14" and "second line" with no separator make section 14.
  if (!report.sections.empty() &&
      std::all_of(current.rawLines.begin(), current.rawLines.end(), isBlankLine)) {
    // Blank lines after the last separator are no section; they are reported below.
    trailingBlankLines = static_cast<int>(current.rawLines.size());
  } else if (!current.rawLines.empty()) {
    finishSection(false);
  }

  for (SectionSummary& section : report.sections) {
    section.lines = static_cast<int>(section.rawLines.size());
    for (const std::string& text : section.rawLines) {
      section.longestLine = std::max(section.longestLine, text.size());
      section.hasEscape = section.hasEscape || text.find(kEscape) != std::string::npos;
    }
    if (!section.rawLines.empty()) section.firstText = section.rawLines.front();
    // The menu's own use decides at positions that show an item; past them, a section counts as
    // ANSI when it holds ESC.
    const bool treatedAsAnsi = section.item.empty() ? section.hasEscape : section.shownAsAnsi;
    // Sections not treated as ANSI are never loaded, so their row counts stay 0.
    if (treatedAsAnsi) loadSection(bytes, name, section);
  }

  if (lineFeedsOnly) {
    // Nothing else is worth saying: the menu sees one long line.
    findings.push_back(error(name, 0, 0,
                             "line ends are LF only; the menu ends a line at CR and reads the "
                             "whole file as one line"));
    // The sections stay in the report, but their findings are skipped.
    return report;
  }
  if (bareLineFeeds.count > 0) {
    findings.push_back(error(name, bareLineFeeds.first, 0,
                             "line ends in LF only; the menu joins it with the next line" +
                                 bareLineFeeds.more("such line end")));
  }

  for (const SectionSummary& section : report.sections) {
    const int n = section.number;
    LineTally longLines;
    LineTally cutSequences;
    LineTally escapes;
    const bool treatedAsAnsi = section.item.empty() ? section.hasEscape : section.shownAsAnsi;
    for (std::size_t i = 0; i < section.rawLines.size(); ++i) {
      const std::string& text = section.rawLines[i];
      const int at = section.firstLine + static_cast<int>(i);
      if (text.size() > kContentLineLength) longLines.add(at);
      // Only lines at least 80 long are checked here; shorter ones that end inside a sequence are
      // reported by ansiFindings instead.
      if (treatedAsAnsi && text.size() >= kContentLineLength &&
          endsInsideSequence(std::string_view(text).substr(0, kContentLineLength))) {
        cutSequences.add(at);
      }
      if (!treatedAsAnsi && text.find(kEscape) != std::string::npos) escapes.add(at);
    }
    if (longLines.count > 0) {
      const std::size_t length =
          section.rawLines[static_cast<std::size_t>(longLines.first - section.firstLine)].size();
      findings.push_back(error(name, longLines.first, n,
                               "line is " + std::to_string(length) +
                                   " characters long; the menu keeps the first 80" +
                                   longLines.more()));
    }
    if (!section.hasSeparator) {
      findings.push_back(error(name, section.firstLine + section.lines - 1, n,
                               "ends at the end of the file without its separator line"));
    }
    if (cutSequences.count > 0) {
      findings.push_back(warning(name, cutSequences.first, n,
                                 "an escape sequence is cut at column 80" + cutSequences.more()));
    }
    if (escapes.count > 0) {
      findings.push_back(
          warning(name, escapes.first, n,
                  "a text section holds ESC; the reader shows it as a glyph" + escapes.more()));
    }
    // The separator takes one of the reader's slots, so a section warns when its lines plus one
    // exceed kReaderLineCount.
    if (!section.item.empty() && !section.shownAsAnsi && section.lines + 1 > kReaderLineCount) {
      findings.push_back(warning(name, section.firstLine, n,
                                 std::to_string(section.lines) + " lines; the reader holds " +
                                     std::to_string(kReaderLineCount - 1) +
                                     " and the separator, the rest is never shown"));
    }
    const bool inReader = !section.item.empty() && !section.shownAsAnsi;
    readerFindings(name, section, inReader, findings);
    if (treatedAsAnsi) ansiFindings(name, section, findings);
    // The UTF-8 check runs on every section, whatever its kind.
    if (looksLikeUtf8(section.rawLines)) {
      findings.push_back(warning(name, section.firstLine, n,
                                 "the text is UTF-8; the menu shows each of its bytes as a "
                                 "code page 437 character, so accented letters and symbols come "
                                 "out as pairs of box and line glyphs"));
    }
    // Only sections treated as ANSI were loaded, so only they can have neededRows above 0.
    if (section.neededRows > kMaxDocumentRows) {
      findings.push_back(warning(name, section.firstLine, n,
                                 "the document needs " + std::to_string(section.neededRows) +
                                     " rows; the viewer keeps 1500"));
    }
  }
  const int count = static_cast<int>(report.sections.size());
  if (trailingBlankLines > 0) {
    const SectionSummary& last = report.sections.back();
    findings.push_back(warning(name, last.firstLine + last.lines + 1, 0,
                               std::to_string(trailingBlankLines) + " blank line" +
                                   (trailingBlankLines > 1 ? "s" : "") +
                                   " after the last separator; the menu never reads them"));
  }
  // Too few sections is an error; extra sections are only a warning, since the menu never reaches
  // them.
  if (count < kSectionsInUse) {
    findings.push_back(error(name, 0, 0, std::to_string(count) + " sections; the menu needs 14"));
  } else if (count > kSectionsInUse) {
    findings.push_back(warning(
        name, 0, 0,
        "sections 15 to " + std::to_string(count) + " are never shown (a stray separator line?)"));
  }
  return report;
}

int checkStatus(const std::vector<Problem>& findings) {
  int status = 0;
  for (const Problem& finding : findings) {
    // Any error makes the status 2; warnings alone make it 1; no findings leaves it 0.
    status = std::max(status, finding.severity == Severity::error ? 2 : 1);
  }
  return status;
}

std::vector<UnpackedFile> unpackPack(const PackReport& report) {
  std::vector<UnpackedFile> files;
  std::string manifest =
      "# One line per section of lvn.dat, in order: 'text FILE' or 'ansi FILE'.\n";
  for (const SectionSummary& section : report.sections) {
    // What the menu does with it decides; only a section no item shows is judged by its bytes.
    const bool ansi = section.item.empty() ? section.hasEscape : section.shownAsAnsi;
    char number[16];
    // Two digits with a leading zero, so file names sort in section order ("01", "14").
    std::snprintf(number, sizeof number, "%02d", section.number);
    std::string file = std::string(number) + (ansi ? ".ans" : ".txt");
    std::string bytes;
    // Each line is written with CRLF but without the separator, which buildPack adds again.
    for (const std::string& text : section.rawLines) {
      bytes += text;
      bytes += "\r\n";
    }
    manifest += std::string(ansi ? "ansi " : "text ") + file + "\n";
    files.push_back({std::move(file), std::move(bytes)});
  }
  // The manifest is complete only after the loop, so it is put in front last; files[0] is always
  // the manifest.
  files.insert(files.begin(), {kManifestName, std::move(manifest)});
  return files;
}

}  // namespace lvn::pack
