#include "common/scene_import.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "common/tool_support.h"
#include "pc/machine.h"
#include "picture/cell_export.h"
#include "program/ansi/document.h"
#include "program/ansi/text_attribute.h"
#include "scene/scene_file.h"

namespace lvn::tools {

namespace {

constexpr std::size_t kMaxLineBytes = 80;
constexpr int kColumns = 80;
constexpr int kRowsOnScreen = 25;
constexpr std::uint8_t kBlinkBit = 0x80;
constexpr char kSeparatorByte = '\xf8';

// A cell as the pack's document holds it.
struct PackCell {
  std::uint8_t character = 0;
  std::uint8_t attribute = 0;
};

bool isBlankGlyph(std::uint8_t glyph) {
  return glyph == 0 || glyph == ' ' || glyph == 0xFF;
}

std::string where(int row, int column) {
  return "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1);
}

// The pack's viewer's picture of `cells`, as the shown colours of each cell: equal when the
// VGA draws them alike.
struct Look {
  std::uint8_t glyph;
  int foreground;  // -1: not seen (a blank)
  int background;
  bool blink;
  bool operator==(const Look&) const = default;
};

Look lookOf(PackCell cell, bool brightBackgrounds) {
  const bool high = (cell.attribute & kBlinkBit) != 0;
  Look look{cell.character, cell.attribute & 0x0F,
            ((cell.attribute >> 4) & 0x07) | (high && brightBackgrounds ? 8 : 0),
            high && !brightBackgrounds};
  if (isBlankGlyph(look.glyph) && !look.blink) {
    look.glyph = ' ';
    look.foreground = -1;
  }
  return look;
}

// Writes rows of cells as lines the pack's interpreter reads back into the same cells,
// following its cursor (document row, the 25-row screen's row, column) and colour state.
class LineWriter {
 public:
  void row(const std::vector<PackCell>& cells, int last) {
    // The next line starts where the interpreter's cursor is; the row wanted may lie above.
    for (int column = 0; column <= last; ++column) {
      const PackCell cell = cells[static_cast<std::size_t>(column)];
      if (isBlankGlyph(cell.character) && cell.attribute == 0x07) {
        int run = column;
        while (run <= last && isBlankGlyph(cells[static_cast<std::size_t>(run)].character) &&
               cells[static_cast<std::size_t>(run)].attribute == 0x07) {
          ++run;
        }
        if (run - column > 4) {  // cheaper as a cursor move than as blanks
          skipTo(run);
          column = run - 1;
          continue;
        }
      }
      put(cell, column);
    }
    endLine();
    ++targetRow_;
  }
  std::string take() {
    if (!line_.empty()) endLine();
    return std::move(out_);
  }

 private:
  // Starts a token: a fresh line when the token would make the line too long, with the moves
  // that bring the cursor back to (targetRow_, column).
  void reserve(std::size_t size, int column) {
    if (line_.size() + size <= kMaxLineBytes && cursorRow_ == targetRow_) return;
    if (!line_.empty()) endLine();
    std::string moves;
    const int up = cursorRow_ - targetRow_;
    if (up > 0) moves += "\x1b[" + (up > 1 ? std::to_string(up) : std::string()) + "A";
    if (column > 0) moves += "\x1b[" + (column > 1 ? std::to_string(column) : std::string()) + "C";
    line_ += moves;
    screenRow_ -= up;
    cursorRow_ = targetRow_;
    cursorColumn_ = column;
  }

  void skipTo(int column) {
    const std::string move = "\x1b[" + std::to_string(column - cursorColumn_) + "C";
    if (column >= kColumns) return;  // nothing more on this row
    reserve(move.size(), cursorColumn_);
    line_ += move;
    cursorColumn_ = column;
  }

  void put(PackCell cell, int column) {
    std::string codes = colorCodes(cell.attribute);
    reserve(codes.size() + 1, column);
    if (cursorColumn_ != column) {
      const std::string move = "\x1b[" + std::to_string(column - cursorColumn_) + "C";
      line_ += move;
      cursorColumn_ = column;
      reserve(codes.size() + 1, column);
    }
    line_ += codes;
    applyCodes(codes);
    line_ += static_cast<char>(cell.character);
    if (++cursorColumn_ == kColumns) {
      // Column 80 wraps the interpreter's cursor to the next row.
      cursorColumn_ = 0;
      ++cursorRow_;
      if (screenRow_ < kRowsOnScreen) ++screenRow_;
    }
  }

  void endLine() {
    // A line that is the separator alone would end the section: a move of nothing first.
    if (line_.size() == 1 && line_[0] == kSeparatorByte) line_.insert(0, "\x1b[0C");
    out_ += line_;
    out_ += "\r\n";
    line_.clear();
    ++cursorRow_;
    if (screenRow_ < kRowsOnScreen) ++screenRow_;
    cursorColumn_ = 0;
  }

  // The interpreter's colour state: what each SGR code does to it.
  struct Colors {
    int fgIndex = 7;  // ANSI order
    bool bold = false;
    bool blink = false;
    int bg = 0;  // PC colour number
    std::uint8_t attribute() const {
      return static_cast<std::uint8_t>(
          ansiToPcColor[static_cast<std::size_t>(fgIndex + (bold ? 8 : 0))] | bg << 4 |
          (blink ? kBlinkBit : 0));
    }
    void apply(int code) {
      if (code == 0) *this = Colors{};
      if (code == 1) bold = true;
      if (code == 5) blink = true;
      if (code >= 30 && code <= 37) fgIndex = code - 30;
      if (code >= 40 && code <= 47) bg = ansiToPcColor[static_cast<std::size_t>(code - 40)];
    }
  };

  // The shortest SGR sequence that turns the interpreter's colours into `attribute`: changes
  // alone where bold and blink need not go off, else a reset first.
  std::string colorCodes(std::uint8_t attribute) const {
    if (colors_.attribute() == attribute) return {};
    const int fg = attribute & 0x0F;
    const bool bold = fg >= 8;
    const bool blink = (attribute & kBlinkBit) != 0;
    const int fgIndex =
        ansiToPcColor[static_cast<std::size_t>(fg & 7)];  // the swap is its own inverse
    const int bgIndex = ansiToPcColor[static_cast<std::size_t>((attribute >> 4) & 0x07)];
    auto codesFrom = [&](Colors state, bool reset) {
      std::vector<int> codes;
      if (reset) {
        codes.push_back(0);
        state = Colors{};
      }
      if (bold && !state.bold) codes.push_back(1);
      if (blink && !state.blink) codes.push_back(5);
      if (state.fgIndex != fgIndex) codes.push_back(30 + fgIndex);
      if (state.bg != ((attribute >> 4) & 0x07)) codes.push_back(40 + bgIndex);
      for (int code : codes) state.apply(code);
      return state.attribute() == attribute ? codes : std::vector<int>{};
    };
    std::vector<int> codes = codesFrom(colors_, false);
    if (codes.empty()) codes = codesFrom(colors_, true);
    std::string text = "\x1b[";
    for (std::size_t i = 0; i < codes.size(); ++i) {
      if (i > 0) text += ';';
      text += std::to_string(codes[i]);
    }
    return text + "m";
  }

  void applyCodes(const std::string& codes) {
    if (codes.empty()) return;
    std::size_t at = 2;  // after ESC [
    while (at < codes.size()) {
      const std::size_t end = codes.find_first_of(";m", at);
      int code = 0;  // an empty field is 0, as the interpreter reads it
      for (std::size_t i = at; i < end; ++i) code = code * 10 + (codes[i] - '0');
      colors_.apply(code);
      at = end + 1;
    }
  }

  std::string out_;
  std::string line_;
  int targetRow_ = 0;  // the picture's row being written, 0-based
  int cursorRow_ = 0;  // where the interpreter's cursor is
  int cursorColumn_ = 0;
  int screenRow_ = 1;
  Colors colors_;
};

}  // namespace

ImportResult importScene(const std::string& path, const std::string& bytes,
                         const ImportOptions& options) {
  auto refuse = [&](const std::string& why) {
    throw ToolError{"cannot import " + path + ": " + why};
  };
  SceneFile scene;
  try {
    scene = loadSceneFile(bytes, std::filesystem::path(path).filename().string());
  } catch (const SceneError& error) {
    refuse(error.what);
  }
  const CellPicture& picture = scene.picture;
  if (picture.columns > kColumns) {
    refuse(std::to_string(picture.columns) + " columns wide; the pack's viewer shows 80");
  }
  if (picture.rows > kMaxDocumentRows) {
    refuse(std::to_string(picture.rows) + " rows; the pack's viewer holds " +
           std::to_string(kMaxDocumentRows));
  }
  if (picture.font) {
    refuse("drawn in the font \"" + picture.font->name + "\"; the pack's viewer has the VGA font");
  }
  bool ownPalette = false;
  for (int i = 0; i < 16; ++i)
    ownPalette |= picture.palette[static_cast<std::size_t>(i)] != powerOnColorRgb(i);
  CellPicture vga = blankCellPicture(1, 1);  // the VGA's colours, for the nearest ones

  // The colour number (0-15) the viewer has for a cell colour; none when it has none.
  auto colorNumber = [&](std::uint32_t color, int row, int column) {
    if (isPaletteColor(color) && !ownPalette) return paletteIndex(color);
    if (!options.nearest) {
      refuse("colours beyond the VGA's 16 (at " + where(row, column) +
             "); --nearest maps them to the nearest of the 16");
    }
    return nearestPaletteIndex(vga, resolveColor(picture, color));
  };

  std::vector<std::vector<PackCell>> rows(static_cast<std::size_t>(picture.rows));
  bool brightBackgrounds = false;
  bool blinking = false;
  for (int r = 0; r < picture.rows; ++r) {
    auto& cells = rows[static_cast<std::size_t>(r)];
    cells.resize(kColumns, PackCell{0, 0x07});
    for (int c = 0; c < picture.columns; ++c) {
      const PictureCell& cell = picture.at(r, c);
      if (cell.glyph > 0xFF || cell.glyph == '\r' || cell.glyph == '\n' || cell.glyph == 0x1A ||
          cell.glyph == 0x1B) {
        refuse("the character " + std::to_string(cell.glyph) + " at " + where(r, c) +
               " cannot stand in a content file's line");
      }
      const int fg = colorNumber(cell.foreground, r, c);
      int bg = colorNumber(cell.background, r, c);
      if (bg >= 8) {
        brightBackgrounds = true;
        bg -= 8;
      }
      blinking |= cell.blink;
      const bool high = cell.blink || colorNumber(cell.background, r, c) >= 8;
      cells[static_cast<std::size_t>(c)] = {
          static_cast<std::uint8_t>(cell.glyph),
          static_cast<std::uint8_t>(fg | bg << 4 | (high ? kBlinkBit : 0))};
    }
  }
  if (brightBackgrounds && blinking) {
    refuse(
        "blinking cells and bright backgrounds together; the pack's viewer shows one or the "
        "other");
  }

  LineWriter writer;
  for (const auto& cells : rows) {
    int last = kColumns - 1;
    while (last >= 0 && isBlankGlyph(cells[static_cast<std::size_t>(last)].character) &&
           cells[static_cast<std::size_t>(last)].attribute == 0x07) {
      --last;
    }
    writer.row(cells, last);
  }
  ImportResult result;
  result.bytes = writer.take();

  // The check: the viewer's own loader reads the lines back into the same cells.
  loadAnsiText(result.bytes);
  const AnsiDocument& doc = document();
  std::optional<std::string> differs;
  for (int r = 0; r < picture.rows && !differs; ++r) {
    const auto& entry = doc.rows[static_cast<std::size_t>(r + 1)];
    for (int c = 0; c < kColumns && !differs; ++c) {
      const PackCell shown = entry ? PackCell{entry->cells[static_cast<std::size_t>(c)].character,
                                              entry->cells[static_cast<std::size_t>(c)].attribute}
                                   : PackCell{};
      if (lookOf(shown, brightBackgrounds) !=
          lookOf(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)],
                 brightBackgrounds)) {
        differs = where(r, c);
      }
    }
  }
  releaseDocument();
  if (differs) refuse("the pack's viewer would show " + *differs + " differently");
  if (brightBackgrounds) {
    result.notes.push_back(path +
                           " uses bright backgrounds: it shows as drawn when the viewer "
                           "shows attribute bit 7 as bright backgrounds");
  }
  return result;
}

}  // namespace lvn::tools
