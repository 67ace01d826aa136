// The full-screen document viewer: shows the loaded document 25 rows at a time, scrolls it row
// by row in step with the display's retrace while a movement key is held, switches bit 7
// between blinking and bright backgrounds (F3) and cycles normal, gray and plain display (F4).
#pragma once

#include <cstdint>

namespace lvn {

struct ViewerState {
  std::int16_t viewBottom = 0;         // document row on screen row 25
  std::uint8_t paletteMode = 0;        // 1 normal, 2 gray, 3 plain
  std::uint8_t brightBackgrounds = 0;  // 1: bit 7 selects a bright background
};

ViewerState& viewer();
// Back to the program-start state; for tests.
void resetViewer();

// Shows the document until Esc or Enter is let go; releases its rows afterwards when
// releaseAfter is non-zero. Leaves the screen blank in light gray, the captured palette loaded,
// blinking on, vector 9 given back and the console's attribute as it was.
void viewDocument(std::uint8_t releaseAfter);

}  // namespace lvn
