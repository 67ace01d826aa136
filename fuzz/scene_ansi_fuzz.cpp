// libFuzzer target: any bytes as scene ANSI (SAUCE at their end honoured). The loader either makes
// a picture that holds together or says why not.
#include "scene_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return lvn::fuzzSceneLoader(data, size, lvn::loadAnsiScene);
}
