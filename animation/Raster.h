// The frame picture's raster operations the flock needs: a solid fill, and copies of a source
// rectangle combined with the destination by AND and by OR. Black is all zero bits, white all
// one bits in the colour bytes, which is what makes the masked drawing work.
#pragma once

#include <cstdint>

#include "PixelView.h"

namespace mirukiwa {

// Fills the part of `area` that lies inside the picture.
void FillArea(PixelView picture, Rect area, uint32_t colour);

// Combine source rectangle `from` of `source` with the picture at (x, y), destination AND source
// or destination OR source. Both the destination and the source side are clipped; nothing is
// stretched.
void CopyAnd(PixelView picture, int32_t x, int32_t y, ConstPixelView source, Rect from);
void CopyOr(PixelView picture, int32_t x, int32_t y, ConstPixelView source, Rect from);

}  // namespace mirukiwa
