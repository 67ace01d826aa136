/*
 * Renders the exported document rows as an RGB image: the machine and display adapter are reset,
 * the gray option switches to palette mode 2 after captureGrayPalette runs, the plain option
 * passes the rows through video memory under mode 3, then the rows are rasterized with the
 * machine's palette and scaled when asked.
 */
#include "ansi/document_picture.h"

#include <algorithm>
#include <cstring>

#include "ansi/display_adapter.h"
#include "ansi/document_export.h"
#include "platform/machine.h"

namespace lvn {

RgbImage documentPicture(const DocumentPictureOptions& options) {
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
      // Only the last screenful can be shorter than video memory.
      const std::size_t length = std::min<std::size_t>(kVideoMemorySize, rows.size() - at);
      std::memcpy(videoMemoryForWriting(), rows.data() + at, length);
      applyPaletteMode(3);
      std::memcpy(rows.data() + at, videoMemoryView(), length);
    }
  }
  RgbImage image =
      rasterizeRows(std::span(reinterpret_cast<const std::uint8_t*>(rows.data()), rows.size()),
                    textPaletteFromMachine(machine()), options.blinkAsBlinking, true,
                    RasterOptions{options.ninthColumn});
  if (options.scale > 1) return scaleImage(image, options.scale);
  return image;
}

}  // namespace lvn
