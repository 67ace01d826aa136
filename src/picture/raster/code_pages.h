// The DOS code pages a SAUCE font name may ask for ("IBM VGA 850"), as Unicode: bytes 0x80 to
// 0xFF differ from page to page, the lower half is code page 437's in all of them.
#pragma once

#include <array>

namespace lvn {

using CodePageUpperHalf = std::array<char32_t, 128>;

// The page's bytes 0x80-0xFF (0 where the page has no glyph); null for a page not known here.
const CodePageUpperHalf* codePageUpperHalf(int page);

}  // namespace lvn
