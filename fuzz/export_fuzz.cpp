// libFuzzer target: any bytes as art, loaded as the pack's viewer loads it and as scene art, then
// written out in every format lvn-render offers: ANSI (24-bit and 16 colours), raw cells, the web
// page and PNG. Nothing may crash, and the raw cells must be 160 bytes a document row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pc/runtime_error.h"
#include "picture/cell_export.h"
#include "picture/cell_raster.h"
#include "picture/png/png_image.h"
#include "program/ansi/document.h"
#include "scene/document_export.h"
#include "scene/document_html.h"
#include "scene/document_picture.h"
#include "scene/scene_file.h"

namespace {

// PNGs of tall pictures take long to encode and say nothing new.
constexpr int kMostPngRows = 60;

// The name a scene file is read under, chosen by the first byte: its extension picks a loader.
std::string nameFor(std::uint8_t selector) {
  static const char* const kNames[] = {"art.ans", "art.bin", "art.xb",  "art.pcb",
                                       "art.adf", "art.idf", "art.tnd", "art.nfo"};
  return kNames[selector % (sizeof kNames / sizeof kNames[0])];
}

void exportDocument(std::string_view bytes, std::uint8_t flags) {
  try {
    lvn::loadAnsiText(bytes);
  } catch (const lvn::RuntimeErrorReport&) {
    lvn::releaseDocument();
    return;
  }
  const int rows = lvn::document().lastRow;
  if (lvn::exportDocumentBin().size() != static_cast<std::size_t>(rows) * 160) std::abort();
  lvn::AnsiExportOptions ansi;
  ansi.trueColor = (flags & 1) != 0;
  ansi.blinkAsBlinking = (flags & 2) != 0;
  if (lvn::exportDocumentAnsi(ansi).empty() && rows > 0) std::abort();
  lvn::HtmlExportOptions html;
  html.brightBackgrounds = (flags & 2) == 0;
  html.title = std::string(bytes.substr(0, 40));
  if (lvn::exportDocumentHtml(html).empty()) std::abort();
  if (rows > 0 && rows <= kMostPngRows) {
    lvn::DocumentPictureOptions picture;
    picture.gray = (flags & 4) != 0;
    picture.plain = (flags & 8) != 0;
    picture.ninthColumn = (flags & 16) != 0;
    picture.blinkAsBlinking = ansi.blinkAsBlinking;
    try {
      if (lvn::encodePng(lvn::documentPictureLines(picture)).empty()) std::abort();
    } catch (const std::runtime_error&) {
      // An empty picture is refused with a message, which is what lvn-render reports.
    }
  }
  lvn::releaseDocument();
}

void exportScene(std::string_view bytes, std::uint8_t flags) {
  lvn::SceneFile scene;
  try {
    scene = lvn::loadSceneFile(bytes, nameFor(flags));
  } catch (const lvn::SceneError&) {
    return;
  }
  const lvn::CellPicture& picture = scene.picture;
  if (lvn::cellPictureBin(picture).size() !=
      static_cast<std::size_t>(picture.rows) * static_cast<std::size_t>(picture.columns) * 2) {
    std::abort();
  }
  static_cast<void>(lvn::cellPictureAnsi(picture, {(flags & 1) != 0}));
  static_cast<void>(lvn::cellPictureHtml(picture, {std::string(bytes.substr(0, 40))}));
  if (picture.rows > 0 && picture.rows <= kMostPngRows && picture.columns <= 160) {
    lvn::CellRasterOptions raster;
    raster.letterSpacing = (flags & 16) != 0 ? 0 : 8;
    try {
      static_cast<void>(lvn::encodePng(lvn::cellPictureLines(picture, raster)));
    } catch (const std::runtime_error&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  exportDocument(bytes, flags);
  exportScene(bytes, flags);
  return 0;
}
