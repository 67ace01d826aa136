// ANSI art as scene editors write it, and loadSceneFile, which reads any scene file.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "picture/raster/scene_fonts.h"
#include "scene/scene_file.h"

namespace lvn {

namespace {

// PC colour numbers are blue-first, ANSI's red-first.
constexpr std::array<int, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};
// Parameters past the sixteenth in one control sequence are read but dropped.
constexpr int kMaxParameters = 16;
// Each parameter is capped while its digits are read, so a long run of digits cannot overflow the
// int that `value * 10` works in.
constexpr int kMaxParameterValue = 9999999;
// An ANSI music passage is skipped only if its closing SO comes within this many bytes of the
// final byte.
constexpr std::size_t kMaxMusicLength = 1024;
constexpr int kIceColorsMode = 33;

// Maps an xterm 256-colour index to a colour. 0..15 are the palette colours, reordered from ANSI's
// red-first order. 16..231 form a 6 x 6 x 6 cube: 196 gives n = 180, then 180/36 = 5 (red 255),
// 180/6%6 = 0 and 180%6 = 0, so 0xFF0000. 232..255 are greys from 8 up to 238 in steps of 10.
// Callers clamp the index to 0..255.
std::uint32_t xtermColor(int index) {
  if (index < 16) return paletteColor(kAnsiToPc[static_cast<std::size_t>(index & 7)] | (index & 8));
  if (index < 232) {
    constexpr std::array<std::uint32_t, 6> kLevels = {0, 95, 135, 175, 215, 255};
    const int n = index - 16;
    return kLevels[static_cast<std::size_t>(n / 36)] << 16 |
           kLevels[static_cast<std::size_t>(n / 6 % 6)] << 8 |
           kLevels[static_cast<std::size_t>(n % 6)];
  }
  const auto level = static_cast<std::uint32_t>(8 + 10 * (index - 232));
  return level << 16 | level << 8 | level;
}

// Packs 24-bit colour as 0xRRGGBB; each channel is clamped to 0..255 first, so "ESC[1;300;-5;0t"
// gives 0xFF0000.
std::uint32_t rgb(int r, int g, int b) {
  auto clamp = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
  return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

// Plays ANSI text onto a grid `columns_` wide, tracking the cursor, the current colours and the
// attributes. `run` may be called more than once; `finish` then moves the cells out into the
// picture, so the canvas is spent after it.
class AnsiCanvas {
 public:
  AnsiCanvas(int columns, bool ice)
      : columns_(columns), ice_(ice), maxRows_(sceneRowLimit(columns)) {}

  void run(std::string_view text) {
    // Files with no LF at all end their lines with a lone CR; elsewhere a lone CR is dropped,
    // as most viewers of scene art do.
    const bool crEndsLines = text.find('\n') == std::string_view::npos;
    const std::size_t size = text.size();
    for (std::size_t at = 0; at < size; ++at) {
      const auto byte = static_cast<std::uint8_t>(text[at]);
      switch (byte) {
        // 0x1A (Ctrl-Z) ends the text; nothing after it is drawn.
        case 0x1A:
          return;
        case '\n':
          newLine();
          break;
        case '\r':
          // CR LF counts as one line break, so the LF is consumed here.
          if (at + 1 < size && text[at + 1] == '\n') {
            newLine();
            ++at;
          } else if (crEndsLines) {
            newLine();
          }
          break;
        case '\t':
          // Tabs go to the next multiple of 8 but never past the last column: column 5 goes to 8,
          // and column 78 of 80 goes to 79.
          column_ = std::min((column_ / 8 + 1) * 8, columns_ - 1);
          break;
        case 0x1B:
          if (at + 1 == size) {
            break;  // a lone ESC at the very end (some editors leave one before SAUCE)
          } else if (text[at + 1] == '[') {
            at = sequence(text, at + 2);
          } else if (at + 1 < size && (text[at + 1] == '7' || text[at + 1] == '8')) {
            if (text[at + 1] == '7')
              save();
            else
              restore();
            ++at;
          } else {
            put(byte);
          }
          break;
        default:
          put(byte);
      }
    }
  }

  // Row count is the highest row written by `put`, at least 1; cells beyond what was ever grown
  // are padded with default cells.
  CellPicture finish(const std::optional<SauceRecord>&) {
    CellPicture picture = blankCellPicture(columns_, 0);
    picture.rows = std::max(usedRows_, 1);
    cells_.resize(static_cast<std::size_t>(picture.rows) * columns_, PictureCell{});
    picture.cells = std::move(cells_);
    return picture;
  }

 private:
  void newLine() {
    ++row_;
    column_ = 0;
  }

  void save() {
    savedRow_ = row_;
    savedColumn_ = column_;
  }
  void restore() {
    row_ = savedRow_;
    column_ = savedColumn_;
  }

  // Grows the cell store on demand, at least to the needed row and otherwise doubling, but never
  // past maxRows_ rows. A row at or past the limit throws, so oversized art fails instead of
  // growing without bound.
  PictureCell& cell(int row, int column) {
    if (row >= maxRows_) {
      throw SceneError{"the piece goes past row " + std::to_string(maxRows_) +
                       ", the most that is read at " + std::to_string(columns_) + " columns"};
    }
    const std::size_t need = static_cast<std::size_t>(row + 1) * columns_;
    if (cells_.size() < need) {
      cells_.resize(std::max(
          need, std::min(cells_.size() * 2, static_cast<std::size_t>(maxRows_) * columns_)));
    }
    return cells_[static_cast<std::size_t>(row) * columns_ + column];
  }

  // Bold brightens only palette colours 0..7, and blink does the same to the background in ice
  // mode; 24-bit colours are left as they are. Without ice mode the cell is marked blinking
  // instead. Writing the last column wraps the cursor to the next row.
  void put(std::uint8_t glyph) {
    PictureCell& out = cell(row_, column_);
    out.glyph = glyph;
    std::uint32_t foreground = foreground_;
    std::uint32_t background = background_;
    if (inverse_) std::swap(foreground, background);
    if (bold_ && isPaletteColor(foreground) && paletteIndex(foreground) < 8) foreground |= 8;
    if (blink_ && ice_ && isPaletteColor(background) && paletteIndex(background) < 8) {
      background |= 8;
    }
    out.foreground = foreground;
    out.background = background;
    out.blink = blink_ && !ice_;
    // Only `put` raises usedRows_; erasing rows below the art does not add them to the picture.
    usedRows_ = std::max(usedRows_, row_ + 1);
    if (++column_ == columns_) newLine();
  }

  // Erased cells take the current background, or the foreground while inverse is on, so a cleared
  // area keeps the colour in force. Rows past the limit are ignored rather than thrown on.
  void erase(int row, int from, int to) {
    if (row >= maxRows_) return;
    PictureCell blank;
    blank.background = inverse_ ? foreground_ : background_;
    for (int c = from; c < to; ++c) cell(row, c) = blank;
  }

  // A control sequence from `at` (just after "ESC["); returns the index of its last byte.
  std::size_t sequence(std::string_view text, std::size_t at) {
    // A parameter with no digits, as the middle one in "ESC[1;;5H", stays unmarked in `given`, so
    // `apply` uses its default.
    std::array<int, kMaxParameters> values{};
    std::array<bool, kMaxParameters> given{};
    int count = 0;
    bool isPrivate = false;
    for (; at < text.size(); ++at) {
      const auto c = static_cast<unsigned char>(text[at]);
      if (c >= '0' && c <= '9') {
        if (count == 0) count = 1;
        if (count <= kMaxParameters) {
          int& value = values[static_cast<std::size_t>(count - 1)];
          value = std::min(value * 10 + (c - '0'), kMaxParameterValue);
          given[static_cast<std::size_t>(count - 1)] = true;
        }
      } else if (c == ';') {
        if (count == 0) count = 1;
        ++count;
      } else if (c >= 0x3C && c <= 0x3F) {
        isPrivate = true;
      } else if (c >= 0x20 && c <= 0x2F) {
        // intermediate bytes: none of the sequences read here has them
      } else if (c >= 0x40 && c <= 0x7E) {
        // "ESC[M" and "ESC[N" with no parameters may start music. If no SO closes it in range, or
        // an ESC comes first, the sequence goes on to `apply`, which ignores both letters.
        if ((c == 'M' || c == 'N') && count == 0) {
          // ANSI music: "ESC[M" and notes up to SO (0x0E), played, never shown.
          const std::size_t end = text.find('\x0e', at + 1);
          if (end != std::string_view::npos && end - at <= kMaxMusicLength &&
              text.substr(at + 1, end - at - 1).find('\x1b') == std::string_view::npos) {
            return end;
          }
        }
        if (!isPrivate) {
          apply(static_cast<char>(c), values, given, std::min(count, kMaxParameters));
        } else if ((c == 'h' || c == 'l') && count == 1 && values[0] == kIceColorsMode) {
          ice_ = c == 'h';  // "ESC[?33h": bit 7 as bright backgrounds from here on
        }
        return at;
      } else {
        // Returning the index before this byte makes the caller's `++at` land on it, so for
        // example a CR inside a broken sequence still ends the line.
        return at - 1;  // not a sequence after all: the byte is read again as text
      }
    }
    // Text ended inside the sequence; returning its size makes the caller's loop stop.
    return at;
  }

  void apply(char final, const std::array<int, kMaxParameters>& values,
             const std::array<bool, kMaxParameters>& given, int count) {
    // Gives the parameter only if its digits were present, else the sequence's default.
    auto value = [&](int index, int fallback) {
      return index < count && given[static_cast<std::size_t>(index)]
                 ? values[static_cast<std::size_t>(index)]
                 : fallback;
    };
    // A count of 0 moves like 1, so "ESC[0A" and "ESC[A" both go up one row.
    auto amount = [&] { return std::max(value(0, 1), 1); };
    switch (final) {
      case 'A':
        row_ = std::max(row_ - amount(), 0);
        break;
      case 'B':
        // The row may reach maxRows_ itself; a later `put` there throws, while `erase` skips it.
        row_ = std::min(row_ + amount(), maxRows_);
        break;
      case 'C':
        column_ = std::min(column_ + amount(), columns_ - 1);
        break;
      case 'D':
        column_ = std::max(column_ - amount(), 0);
        break;
      case 'E':
        row_ = std::min(row_ + amount(), maxRows_);
        column_ = 0;
        break;
      case 'F':
        row_ = std::max(row_ - amount(), 0);
        column_ = 0;
        break;
      case 'G':
        column_ = std::clamp(value(0, 1), 1, columns_) - 1;
        break;
      case 'H':
      case 'f':
        // Positions are 1-based in the sequence and 0-based here: "ESC[5;10H" puts the cursor on
        // row 4, column 9.
        row_ = std::clamp(value(0, 1), 1, maxRows_ + 1) - 1;
        column_ = std::clamp(value(1, 1), 1, columns_) - 1;
        break;
      case 'd':
        row_ = std::clamp(value(0, 1), 1, maxRows_ + 1) - 1;
        break;
      case 's':
        save();
        break;
      case 'u':
        restore();
        break;
      case 'J':
        eraseDisplay(value(0, 0));
        break;
      case 'K':
        eraseLine(value(0, 0));
        break;
      case 'm':
        graphicRendition(values, given, count);
        break;
      case 't':
        // "ESC[0;R;G;Bt" sets the background, "ESC[1;R;G;Bt" the foreground, in 24 bits.
        if (count == 4 && (values[0] == 0 || values[0] == 1)) {
          const std::uint32_t color = rgb(values[1], values[2], values[3]);
          (values[0] == 0 ? background_ : foreground_) = color;
        }
        break;
      default:
        break;
    }
  }

  void eraseDisplay(int mode) {
    // Only mode 2 drops the cells drawn so far; modes 0 and 1 blank cells in place and keep
    // usedRows_.
    if (mode == 2) {
      // A cleared screen starts the piece again, cursor at the top.
      cells_.clear();
      usedRows_ = 0;
      row_ = column_ = 0;
      return;
    }
    if (mode == 0) {
      eraseLine(0);
      for (int r = row_ + 1; r < usedRows_; ++r) erase(r, 0, columns_);
    } else if (mode == 1) {
      for (int r = 0; r < row_; ++r) erase(r, 0, columns_);
      eraseLine(1);
    }
  }

  void eraseLine(int mode) {
    if (mode == 0) erase(row_, column_, columns_);
    if (mode == 1) erase(row_, 0, column_ + 1);
    if (mode == 2) erase(row_, 0, columns_);
  }

  void graphicRendition(const std::array<int, kMaxParameters>& values,
                        const std::array<bool, kMaxParameters>& given, int count) {
    // Each missing parameter is read as 0, so "ESC[;1m" resets and then sets bold.
    if (count == 0) count = 1;  // "ESC[m" is "ESC[0m"
    for (int i = 0; i < count; ++i) {
      const int code = given[static_cast<std::size_t>(i)] ? values[static_cast<std::size_t>(i)] : 0;
      if (code == 0) {
        foreground_ = paletteColor(7);
        background_ = paletteColor(0);
        bold_ = blink_ = inverse_ = false;
      } else if (code == 1) {
        bold_ = true;
      } else if (code == 5 || code == 6) {
        blink_ = true;
      } else if (code == 7) {
        inverse_ = true;
      } else if (code == 21 || code == 22) {
        bold_ = false;
      } else if (code == 25) {
        blink_ = false;
      } else if (code == 27) {
        inverse_ = false;
      } else if (code >= 30 && code <= 37) {
        foreground_ = paletteColor(kAnsiToPc[static_cast<std::size_t>(code - 30)]);
      } else if (code == 39) {
        foreground_ = paletteColor(7);
      } else if (code >= 40 && code <= 47) {
        background_ = paletteColor(kAnsiToPc[static_cast<std::size_t>(code - 40)]);
      } else if (code == 49) {
        background_ = paletteColor(0);
      } else if (code >= 90 && code <= 97) {
        foreground_ = paletteColor(kAnsiToPc[static_cast<std::size_t>(code - 90)] | 8);
      } else if (code >= 100 && code <= 107) {
        background_ = paletteColor(kAnsiToPc[static_cast<std::size_t>(code - 100)] | 8);
      } else if ((code == 38 || code == 48) && i + 1 < count) {
        std::uint32_t& target = code == 38 ? foreground_ : background_;
        const int kind = values[static_cast<std::size_t>(i + 1)];
        if (kind == 5 && i + 2 < count) {
          target = xtermColor(std::clamp(values[static_cast<std::size_t>(i + 2)], 0, 255));
          i += 2;
        } else if (kind == 2 && i + 4 < count) {
          target =
              rgb(values[static_cast<std::size_t>(i + 2)], values[static_cast<std::size_t>(i + 3)],
                  values[static_cast<std::size_t>(i + 4)]);
          i += 4;
        } else {
          i = count;  // a form not known here: the rest cannot be read reliably
        }
      }
    }
  }

  // Width of every row; cells_ is row-major with this stride.
  int columns_;
  // Starts from SAUCE and can then be switched by "ESC[?33h" and "ESC[?33l" partway through the
  // file.
  bool ice_;
  // Row limit from sceneRowLimit, which keeps rows times columns under the scene cell budget.
  int maxRows_;
  std::vector<PictureCell> cells_;
  int usedRows_ = 0;
  int row_ = 0;
  int column_ = 0;
  // A single saved position, shared by "ESC[s", "ESC[u", "ESC 7" and "ESC 8"; a second save
  // overwrites the first.
  int savedRow_ = 0;
  int savedColumn_ = 0;
  std::uint32_t foreground_ = paletteColor(7);
  std::uint32_t background_ = paletteColor(0);
  bool bold_ = false;
  bool blink_ = false;
  bool inverse_ = false;
};

}  // namespace

std::string_view sceneFormatName(SceneFormat format) {
  switch (format) {
    case SceneFormat::kAnsi:
      return "ANSI";
    case SceneFormat::kPcBoard:
      return "PCBoard";
    case SceneFormat::kBinary:
      return "BIN";
    case SceneFormat::kXBin:
      return "XBin";
    case SceneFormat::kArtworx:
      return "ArtWorx ADF";
    case SceneFormat::kIceDraw:
      return "iCE Draw IDF";
    case SceneFormat::kTundraDraw:
      return "TundraDraw";
    case SceneFormat::kText:
      return "text";
  }
  // Reached only for a value outside the named enumerators.
  return "unknown";
}

int sceneRowLimit(int columns) {
  // Columns are raised to at least 1 before dividing, so a zero or negative width cannot divide by
  // zero.
  return static_cast<int>(std::min<long>(kMaxSceneRows, kMaxSceneCells / std::max(columns, 1)));
}

// No SAUCE record, or a width of 0, gives `fallback`; a width above kMaxSceneColumns throws.
int sceneColumns(const std::optional<SauceRecord>& sauce, int fallback) {
  if (!sauce || sauce->width == 0) return fallback;
  if (sauce->width > kMaxSceneColumns) {
    throw SceneError{"SAUCE gives a width of " + std::to_string(sauce->width) +
                     " columns; at most " + std::to_string(kMaxSceneColumns) + " are read"};
  }
  return sauce->width;
}

CellPicture loadAnsiScene(std::string_view content, const std::optional<SauceRecord>& sauce) {
  // The SAUCE width is used only for character-type records; other records and files without SAUCE
  // are drawn 80 columns wide.
  const bool characterFile = sauce && sauce->dataType == kSauceCharacter;
  AnsiCanvas canvas(sceneColumns(characterFile ? sauce : std::nullopt, 80),
                    sauce && sauce->iceColors());
  canvas.run(content);
  return canvas.finish(sauce);
}

namespace {

// Compares the last four characters to ".diz" ignoring case; names shorter than four characters
// never match.
bool isDizName(std::string_view fileName) {
  if (fileName.size() < 4) return false;
  std::string extension(fileName.substr(fileName.size() - 4));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".diz";
}

}  // namespace

// Letter spacing is set only when SAUCE gives one, so a loader's own value stays otherwise. The
// aspect flag is always copied. A SAUCE font is used only when the loader gave no font; the note
// from `sceneFontForName` is kept in file.notes.
void applySauce(SceneFile& file) {
  if (!file.sauce) return;
  const SauceRecord& sauce = *file.sauce;
  CellPicture& picture = file.picture;
  if (const int spacing = sauce.letterSpacing(); spacing != 0) picture.letterSpacing = spacing;
  picture.legacyAspect = sauce.legacyAspect();
  if (!picture.font && !sauce.fontName.empty()) {
    SceneFontChoice choice = sceneFontForName(sauce.fontName);
    if (choice.font) picture.font = std::move(choice.font);
    if (!choice.standIn.empty()) file.notes.push_back(std::move(choice.standIn));
  }
}

// Loads with default options, so bit 7 follows the file's SAUCE.
SceneFile loadSceneFile(std::string_view bytes, std::string_view fileName) {
  return loadSceneFile(bytes, fileName, SceneLoadOptions{});
}

SceneFile loadSceneFile(std::string_view bytes, std::string_view fileName,
                        const SceneLoadOptions& options) {
  SceneFile file;
  file.sauce = readSauce(bytes);
  const std::string_view content = withoutSauce(bytes, file.sauce);
  file.format = detectSceneFormat(content, fileName, file.sauce);
  // The loaders take bit 7's meaning from SAUCE; an option given overrides it.
  std::optional<SauceRecord> sauce = file.sauce;
  if (options.iceColors) {
    if (!sauce) sauce = SauceRecord{};
    sauce->flags = static_cast<std::uint8_t>((sauce->flags & ~1) | (*options.iceColors ? 1 : 0));
  }
  switch (file.format) {
    case SceneFormat::kAnsi:
      file.picture = loadAnsiScene(content, sauce);
      break;
    case SceneFormat::kPcBoard:
      file.picture = loadPcBoardScene(content, sauce);
      break;
    case SceneFormat::kBinary:
      file.picture = loadBinaryScene(content, sauce);
      break;
    case SceneFormat::kXBin:
      file.picture = loadXBinScene(content, sauce);
      break;
    case SceneFormat::kArtworx:
      file.picture = loadArtworxScene(content, sauce);
      break;
    case SceneFormat::kIceDraw:
      file.picture = loadIceDrawScene(content, sauce);
      break;
    case SceneFormat::kTundraDraw:
      file.picture = loadTundraDrawScene(content, sauce);
      break;
    case SceneFormat::kText:
      file.picture =
          isDizName(fileName) ? loadDizTextScene(content, sauce) : loadTextScene(content, sauce);
      break;
  }
  // SAUCE settings are applied after the format loader, so they fill in only what that loader left
  // open.
  applySauce(file);
  return file;
}

}  // namespace lvn
