// PCBoard display files: text with "@X" colour codes (@Xbf: background and foreground as hex
// digits, the attribute byte a VGA holds), "@CLS@" to clear the screen and "@POS:n@" to move to
// column n, and ANSI escape sequences too, which PCBoard passes on to callers as they are.
// Other @ macros (the caller's name and the like) are filled in by the BBS; here they show as
// written.
#include <cctype>

#include "scene/format_common.h"

namespace lvn {

namespace {

// Returns -1 for anything that isn't a hex digit, which the "@X" test treats as no code.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Scans PCBoard text in a fixed order of precedence (@X, @CLS@, @POS, ESC [, else a drawn byte)
// while keeping an attribute and a reverse flag. setPen rebuilds the writer's pen from both
// whenever either changes.
class PcBoardReader {
 public:
  PcBoardReader(int columns, bool iceColors, bool carriageReturnEndsLines)
      : writer_(columns, carriageReturnEndsLines), ice_(iceColors) {
    setPen();
  }

  void read(std::string_view text) {
    std::size_t i = 0;
    // Reading stops at the first Ctrl-Z (0x1A), so whatever follows it, such as a SAUCE record, is
    // not drawn.
    while (i < text.size() && text[i] != '\x1a') {
      const std::string_view rest = text.substr(i);
      // Both digits must be hex; "@X1F" sets white on blue, while "@XZ1" falls through and its '@'
      // is drawn as text.
      if (rest.starts_with("@X") && rest.size() >= 4 && hexDigit(rest[2]) >= 0 &&
          hexDigit(rest[3]) >= 0) {
        attribute_ = static_cast<std::uint8_t>(hexDigit(rest[2]) << 4 | hexDigit(rest[3]));
        setPen();
        i += 4;
      } else if (rest.starts_with("@CLS@")) {
        clearScreen();
        i += 5;
      } else if (const std::size_t used = position(rest); used > 0) {
        i += used;
      } else if (rest.starts_with("\x1b[")) {
        i += escapeSequence(rest);
      } else {
        writer_.write(static_cast<std::uint8_t>(text[i]));
        ++i;
      }
    }
  }

  CellPicture finish() { return writer_.picture().finish(); }

 private:
  void setPen() {
    std::uint8_t attribute = attribute_;
    if (reverse_) {
      // Reverse swaps bits 0-2 with bits 4-6 and keeps bits 3 and 7: 0x1E (yellow on blue) becomes
      // 0x69.
      attribute = static_cast<std::uint8_t>((attribute & 0x88) | (attribute & 0x07) << 4 |
                                            (attribute >> 4 & 0x07));
    }
    // The pen's glyph stays a space; draw replaces it with each character.
    writer_.pen = attributeCell(' ', attribute, ice_);
  }

  void clearScreen() {
    // Clearing drops every row and homes the cursor; the current colours stay.
    writer_.picture().clear();
    writer_.row = 0;
    writer_.column = 0;
  }

  // "@POS:n@": the bytes it takes, or 0 when the text does not start with one.
  std::size_t position(std::string_view rest) {
    if (!rest.starts_with("@POS:")) return 0;
    std::size_t end = 5;
    long column = 0;
    // At most four digits are read; "@POS:12@" puts the cursor at column 11, counting from 0, and
    // "@POS:0@" gives -1, which is clamped to 0.
    while (end < rest.size() && end < 9 && std::isdigit(static_cast<unsigned char>(rest[end]))) {
      column = column * 10 + (rest[end] - '0');
      ++end;
    }
    // Without digits or a closing '@' this is no macro, and the '@' is drawn.
    if (end == 5 || end >= rest.size() || rest[end] != '@') return 0;
    writer_.column = static_cast<int>(column) - 1;
    writer_.clampColumn();
    return end + 1;
  }

  // An ANSI control sequence (ESC [ parameters final): the bytes it takes.
  std::size_t escapeSequence(std::string_view rest) {
    std::size_t end = 2;
    // The list starts with one 0, so a missing parameter reads as 0; it holds at most 32 values,
    // each at most 99999.
    std::vector<int> numbers(1, 0);
    bool privateMode = false;
    while (end < rest.size()) {
      const char c = rest[end];
      if (c >= '0' && c <= '9') {
        numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 99999);
      } else if (c == ';') {
        if (numbers.size() < 32) numbers.push_back(0);
      } else if (c >= 0x3C && c <= 0x3F) {
        // Sequences marked with '<', '=', '>' or '?' are consumed in full but not acted on.
        privateMode = true;
      } else if (c >= 0x40 && c <= 0x7E) {
        if (!privateMode) control(c, numbers);
        return end + 1;
      } else if (c < 0x20 || c > 0x3F) {
        // Bytes 0x20-0x2F and ':' are stepped over; a control byte or any byte above 0x7E ends the
        // sequence unconsumed.
        return end;  // not a sequence after all: what follows is drawn
      }
      ++end;
    }
    // A sequence cut off by the end of the text takes the rest of it.
    return end;
  }

  void control(char command, const std::vector<int>& numbers) {
    // A count of 0 or none moves by 1, as ANSI cursor moves do.
    const int n = std::max(numbers[0], 1);
    switch (command) {
      case 'A':
        writer_.row = std::max(writer_.row - n, 0);
        break;
      case 'B':
        // Moving down only changes the cursor; rows appear when something is drawn there.
        writer_.row = std::min(writer_.row + n, kMaxSceneRows - 1);
        break;
      case 'C':
        writer_.column += n;
        writer_.clampColumn();
        break;
      case 'D':
        writer_.column -= n;
        writer_.clampColumn();
        break;
      case 'H':
      case 'f':
        // "ESC[5;10H" puts the cursor at row 4, column 9, counting from 0; a bare "ESC[H" goes to
        // 0, 0.
        writer_.row = std::min(n, kMaxSceneRows) - 1;
        writer_.column = (numbers.size() > 1 ? std::max(numbers[1], 1) : 1) - 1;
        writer_.clampColumn();
        break;
      case 'J':
        // Only 2J clears; 0J and 1J are ignored.
        if (numbers[0] == 2) clearScreen();
        break;
      case 'K':
        // Fills from the cursor to the row's end with spaces in the pen's colours, growing the
        // picture to the cursor's row if needed.
        for (int column = writer_.column; column < writer_.picture().columns(); ++column) {
          PictureCell blank = writer_.pen;
          blank.glyph = ' ';
          writer_.picture().put(writer_.row, column, blank);
        }
        break;
      case 's':
        // There is a single saved position; each 's' replaces the last one.
        saved_ = {writer_.row, writer_.column};
        break;
      case 'u':
        writer_.row = saved_.first;
        writer_.column = saved_.second;
        break;
      case 'm':
        // All parameters are applied in order before the pen is rebuilt once; a bare "ESC[m" has
        // the list {0} and so resets.
        for (int number : numbers) selectGraphics(number);
        setPen();
        break;
      default:
        break;
    }
  }

  void selectGraphics(int number) {
    // ANSI's colour order (red before blue) against the VGA's.
    static constexpr int kVgaColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (number == 0) {
      attribute_ = 0x07;
      reverse_ = false;
    } else if (number == 1) {
      attribute_ |= 0x08;
    } else if (number == 22) {
      attribute_ &= 0xF7;
    } else if (number == 5) {
      attribute_ |= 0x80;
    } else if (number == 25) {
      attribute_ &= 0x7F;
    } else if (number == 7) {
      reverse_ = true;
    } else if (number == 27) {
      reverse_ = false;
    } else if (number >= 30 && number <= 37) {
      attribute_ = static_cast<std::uint8_t>((attribute_ & 0xF8) | kVgaColor[number - 30]);
    } else if (number == 39) {
      attribute_ = static_cast<std::uint8_t>((attribute_ & 0xF8) | 0x07);
    } else if (number >= 40 && number <= 47) {
      // A background code keeps bit 7, so it leaves blinking or a bright background as it was.
      attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | kVgaColor[number - 40] << 4);
    } else if (number == 49) {
      attribute_ &= 0x8F;
    }
  }

  TextWriter writer_;
  bool ice_;
  std::uint8_t attribute_ = 0x07;
  bool reverse_ = false;
  std::pair<int, int> saved_{0, 0};
};

}  // namespace

CellPicture loadPcBoardScene(std::string_view content, const std::optional<SauceRecord>& sauce) {
  PcBoardReader reader(sauceWidth(sauce, 80), sauce && sauce->iceColors(),
                       content.find('\n') == std::string_view::npos);
  reader.read(content);
  CellPicture picture = reader.finish();
  applySauceLook(sauce, picture);
  return picture;
}

}  // namespace lvn
