// The emulated text screen turned into terminal output: colours from the DAC, CP437 glyphs as
// UTF-8, only what changed, and one-row shifts as scrolls.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pc/machine.h"
#include "pc/video_frame.h"

namespace lvn::terminal {

// One resolved screen cell: glyph and colours as 0xRRGGBB. kAnyColor marks a colour that
// cannot be seen (the foreground of a blank).
inline constexpr std::uint32_t kAnyColor = 0x01000000;
inline constexpr std::uint32_t kUnknownColor = 0x02000000;
inline constexpr std::uint8_t kLowerHalfBlock = 0xDC;
inline constexpr std::uint8_t kLeftHalfBlock = 0xDD;
inline constexpr std::uint8_t kRightHalfBlock = 0xDE;
inline constexpr std::uint8_t kUpperHalfBlock = 0xDF;

struct ScreenCell {
  std::uint8_t glyph = ' ';
  std::uint32_t foreground = kAnyColor;
  std::uint32_t background = 0;
  bool operator==(const ScreenCell&) const = default;
};

// A cell in the given colours, reduced to what can be seen: a full block becomes a blank in
// its colour, a lower or right half block the upper or left one in swapped colours.
ScreenCell visibleCell(std::uint8_t glyph, std::uint32_t foreground, std::uint32_t background);

struct ScreenFrame {
  std::array<ScreenCell, kScreenColumns * kScreenRows> cells{};
  // The 16 text colours as the DAC shows them now (0xRRGGBB, PC order).
  std::array<std::uint32_t, 16> palette{};
  bool cursorVisible = false;
  int cursorColumn = 1;  // 1-based
  int cursorRow = 1;
  ScreenCell& at(int row, int column) {
    return cells[static_cast<std::size_t>(row * kScreenColumns + column)];
  }
  const ScreenCell& at(int row, int column) const {
    return cells[static_cast<std::size_t>(row * kScreenColumns + column)];
  }
};

// The screen as the machine shows it now: palette through the DAC, blink phase, cursor.
ScreenFrame frameFromMachine(const Machine& m);
// A frame worked out elsewhere (the scene viewer's), with the 16 colours the terminal is given.
ScreenFrame frameFromVideo(const VideoFrame& video, const TextPalette& palette);

enum class ColorDepth { trueColor, indexed256, ansi16 };

// How a 16-colour terminal's own colours are set to the DAC's: not at all, by OSC 4 (reset by
// OSC 104), or by the Linux console's ESC ] P (reset by ESC ] R).
enum class PaletteControl { none, osc4, linuxConsole };

// What gives a terminal's 16 colours back as they were.
std::string_view paletteResetSequence(PaletteControl control);

// What the terminal can show, from COLORTERM and TERM: 24-bit where either says so, the 16
// standard colours on the text consoles that know no more, 256 colours elsewhere.
ColorDepth colorDepthFor(std::string_view colorTerm, std::string_view term);

// The xterm 256-colour index (16-255) nearest to a colour.
int nearestIndexedColor(std::uint32_t rgb);
// The PC colour number (0-15) whose default VGA shade is nearest to a colour.
int nearestPcColor(std::uint32_t rgb);

// Turns frames into terminal output, sending only what differs from the frame shown before.
// A frame that is the previous one shifted by whole rows goes out as a scroll of the screen's
// rows plus the rows that came into view.
class ScreenRenderer {
 public:
  explicit ScreenRenderer(ColorDepth depth = ColorDepth::trueColor, bool synchronized = false,
                          PaletteControl paletteControl = PaletteControl::none);
  // Also forces a full repaint.
  void setTerminalSize(int columns, int rows);
  // The screen row (0-based) on the terminal's top row when the terminal has fewer rows than
  // the screen; kept so that the terminal stays full. A change goes out as a scroll.
  void setTopRow(int row);
  // A line of the front-end's own over the terminal's last row (empty: none). The screen's rows
  // above it keep their places.
  void setNotice(std::string_view text);
  void invalidate();
  std::string render(const ScreenFrame& frame);

 private:
  struct Position {
    int row = -1;  // 0-based; -1 unknown
    int column = -1;
  };
  // Terminal rows for the screen, and those of them the screen shows (not the notice's).
  int screenRows() const;
  int visibleRows() const;
  int visibleColumns() const;
  int topRow() const;
  void drawNotice();
  void scroll(int shift);
  void moveTo(int row, int column);
  void setColors(const ScreenCell& cell);
  void drawCell(const ScreenCell& cell);
  std::uint32_t terminalColor(std::uint32_t rgb);
  void appendColor(std::uint32_t color, bool foreground);
  void sendPalette(const std::array<std::uint32_t, 16>& palette);

  ColorDepth depth_;
  bool synchronized_;
  PaletteControl paletteControl_;
  std::array<std::uint32_t, 16> sentPalette_{};
  bool paletteSent_ = false;
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
  int originRow_ = 0;  // where the screen's top-left cell is in the terminal
  int originColumn_ = 0;
  int topRow_ = 0;
  std::string notice_;
  bool noticeShown_ = false;
  bool fullRepaint_ = true;
  bool regionSet_ = false;
  std::array<ScreenCell, kScreenColumns * kScreenRows> shown_{};
  Position cursor_;
  bool cursorShown_ = false;
  std::uint32_t currentForeground_ = kUnknownColor;
  std::uint32_t currentBackground_ = kUnknownColor;
  std::unordered_map<std::uint32_t, std::uint8_t> indexedCache_;
  std::string out_;
};

}  // namespace lvn::terminal
