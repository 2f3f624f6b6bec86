// Pictures as PNG files, through libpng.
#pragma once

#include <cstdint>
#include <vector>

#include "PixelView.h"

namespace mirukiwa {

// What the top byte of a pixel means to the PNG file: nothing (an RGB file), or the opacity
// (an RGBA file, for icons).
enum class PngAlpha { None, TopByte };

// The picture as the bytes of an 8-bit RGB or RGBA PNG file. Throws std::runtime_error with
// libpng's message when it cannot.
std::vector<uint8_t> PngBytes(ConstPixelView picture, PngAlpha alpha = PngAlpha::None);

}  // namespace mirukiwa
