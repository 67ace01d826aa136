// libFuzzer target: the terminal screen renderer fed a run of frames made from the bytes. The
// first bytes choose the colour depth, synchronised output, the palette control and the
// terminal's size; each later group of bytes changes the frame before it: shifts of whole rows
// (which the renderer sends as scrolls), cells and colours, the palette and the cursor, and now
// and then a full repaint, a resize, another choice of rows or a notice. Every frame is drawn;
// nothing may crash or misbehave.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frontends/terminal/screen_renderer.h"

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool done() const { return at >= size; }
  std::uint8_t next() { return at < size ? data[at++] : 0; }
  std::uint32_t color() {
    const std::uint8_t pick = next();
    // Mostly the palette's own colours, so that cells repeat and runs form.
    if (pick < 0xC0) return 0x555555u * (pick % 4);
    return static_cast<std::uint32_t>(next()) << 16 | static_cast<std::uint32_t>(next()) << 8 |
           next();
  }
};

constexpr int kRows = lvn::kScreenRows;
constexpr int kColumns = lvn::kScreenColumns;

void shiftRows(lvn::terminal::ScreenFrame& frame, int shift) {
  if (shift > 0) {
    std::copy_backward(frame.cells.begin(), frame.cells.end() - shift * kColumns,
                       frame.cells.end());
  } else if (shift < 0) {
    std::copy(frame.cells.begin() - shift * kColumns, frame.cells.end(), frame.cells.begin());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const std::uint8_t setup = in.next();
  const auto depth = static_cast<lvn::terminal::ColorDepth>(setup % 3);
  const auto control = static_cast<lvn::terminal::PaletteControl>((setup / 3) % 3);
  lvn::terminal::ScreenRenderer renderer(depth, (setup & 0x80) != 0, control);
  if ((setup & 0x40) != 0) renderer.setTerminalSize(1 + in.next() % 200, 1 + in.next() % 60);
  lvn::terminal::ScreenFrame frame;
  for (std::size_t i = 0; i < frame.palette.size(); ++i) {
    frame.palette[i] = 0x0A0A0Au * static_cast<std::uint32_t>(i);
  }
  while (!in.done()) {
    const std::uint8_t op = in.next();
    switch (op % 6) {
      case 0:
        shiftRows(frame, static_cast<int>(in.next() % 7) - 3);
        break;
      case 1: {
        const int row = in.next() % kRows;
        const int column = in.next() % kColumns;
        const std::uint8_t glyph = in.next();
        const std::uint32_t foreground = in.color();
        frame.at(row, column) = lvn::terminal::visibleCell(glyph, foreground, in.color());
        break;
      }
      case 2: {
        const int row = in.next() % kRows;
        const lvn::terminal::ScreenCell cell =
            lvn::terminal::visibleCell(in.next(), in.color(), in.color());
        std::fill_n(frame.cells.begin() + row * kColumns, kColumns, cell);
        break;
      }
      case 3:
        frame.palette[in.next() % 16] = in.color();
        break;
      case 4:
        frame.cursorVisible = (in.next() & 1) != 0;
        frame.cursorColumn = 1 + in.next() % kColumns;
        frame.cursorRow = 1 + in.next() % kRows;
        break;
      default:
        if ((op & 0x80) != 0) renderer.invalidate();
        // What the front-end sets: a resize, the rows a short terminal shows, the notice line.
        if ((op & 0x40) != 0) renderer.setTerminalSize(1 + in.next() % 200, 1 + in.next() % 60);
        if ((op & 0x20) != 0) renderer.setTopRow(in.next() % 32);
        if ((op & 0x10) != 0) renderer.setNotice(std::string(in.next() % 100, 'n'));
        break;
    }
    static_cast<void>(renderer.render(frame));
  }
  return 0;
}
