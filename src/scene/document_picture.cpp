/*
 * Draws the document through the emulated machine, so the picture matches the viewer's screen. The
 * rows are first exported as BIN bytes, then the machine and display adapter are reset to power-on
 * state before any palette change is applied. Rasterising uses the palette then held by the
 * machine, so the calls must run in this order.
 */
#include "scene/document_picture.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"
#include "program/ansi/display_adapter.h"
#include "scene/document_export.h"

namespace lvn {

RgbImage documentPicture(const DocumentPictureOptions& options) {
  return linesToImage(documentPictureLines(options));
}

PictureLines documentPictureLines(const DocumentPictureOptions& options) {
  std::string rows = exportDocumentBin();
  resetMachine();
  resetDisplayAdapter();
  if (options.gray) {
    captureGrayPalette();
    applyPaletteMode(2);
  }
  if (options.plain) {
    // Screenful by screenful through video memory, as the viewer's plain mode changes it.
    for (std::size_t at = 0; at < rows.size(); at += kVideoMemorySize) {
      // The final chunk may be shorter than video memory; only its bytes are copied in and back.
      const std::size_t length = std::min<std::size_t>(kVideoMemorySize, rows.size() - at);
      std::memcpy(videoMemoryForWriting(), rows.data() + at, length);
      applyPaletteMode(3);
      std::memcpy(rows.data() + at, videoMemoryView(), length);
    }
  }
  return rowsAsLines(std::vector<std::uint8_t>(rows.begin(), rows.end()),
                     textPaletteFromMachine(machine()), options.blinkAsBlinking, true,
                     RasterOptions{options.ninthColumn}, options.scale);
}

}  // namespace lvn
