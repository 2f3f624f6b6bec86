// How a surface's frame picture becomes its buffer at the output's scale, so that every pixel of
// the picture is a whole block of physical pixels and the compositor resamples nothing.
//
// With a whole-number buffer scale, the field is the surface's logical size and each field
// pixel a block of that scale. With a fractional scale shown through a viewport, the buffer is
// the surface's size in physical pixels, the block is the scale rounded (1.5 gives 2, as the
// Windows saver enlarges its picture at 150 %), and the field is as many whole blocks as fit;
// the few physical pixels past the last whole block, at the right and the bottom, show the
// background.
#pragma once

#include <cstdint>

namespace mirukiwa {

// Fractional scales are numerators over 120, as the compositor sends them.
constexpr int32_t ScaleDenominator = 120;

struct BlockLayout {
  int32_t bufferWidth = 0;  // physical pixels
  int32_t bufferHeight = 0;
  int32_t block = 1;  // physical pixels per field pixel, across and down
  int32_t fieldWidth = 0;
  int32_t fieldHeight = 0;
  bool operator==(const BlockLayout&) const = default;
};

// The block of a fractional scale: the scale rounded half up, at least 1.
int32_t BlockOf(int32_t scale120);
// A logical length at a fractional scale in physical pixels, rounded half away from zero as a
// toplevel's buffer size is.
int32_t PhysicalLength(int32_t logical, int32_t scale120);

// A surface of this logical size at a whole-number buffer scale (below 1 counts as 1).
BlockLayout WholeScaleLayout(int32_t logicalWidth, int32_t logicalHeight, int32_t scale);
// A buffer of this physical size at a fractional scale; the field keeps at least one pixel.
BlockLayout FractionalLayout(int32_t physicalWidth, int32_t physicalHeight, int32_t scale120);

}  // namespace mirukiwa
