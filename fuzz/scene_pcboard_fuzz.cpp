// libFuzzer target: any bytes as PCBoard: @X colour codes, @CLS@, @POS:n@ and ANSI sequences. The
// loader either makes a picture that holds together (size within the limits, every glyph in its
// font) or says why not.
#include "scene_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return lvn::fuzzSceneLoader(data, size, lvn::loadPcBoardScene);
}
