// libFuzzer target: any bytes as a whole scene file: the SAUCE record and comment block read and
// described, the format picked, the loader run, SAUCE's font and spacing applied, and the first
// rows drawn. Nothing may crash; a failure says why.
#include <string>

#include "picture/cell_raster.h"
#include "scene_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<lvn::SauceRecord> sauce = lvn::readSauce(bytes);
  const std::string_view content = lvn::withoutSauce(bytes, sauce);
  if (content.size() > bytes.size()) std::abort();
  if (sauce && lvn::describeSauce(*sauce).find('\0') != std::string::npos) std::abort();
  try {
    const lvn::SceneFile scene = lvn::loadSceneFile(bytes, "fuzz.ans");
    lvn::checkPicture(scene.picture);
    const lvn::PictureLines lines = lvn::cellPictureLines(scene.picture, {});
    std::vector<std::uint32_t> line(static_cast<std::size_t>(lines.width));
    const int drawn = std::min(lines.height, 64);
    for (int y = 0; y < drawn; ++y) lines.line(y, line.data());
  } catch (const lvn::SceneError& error) {
    if (error.what.empty()) std::abort();
  }
  return 0;
}
