// What the saver remembers of the frame picture to draw the next frame faster: the picture the
// last frame step composed into, its background colour and the places of its sprites. It
// belongs beside the picture, with whoever owns it, and is reset wherever the picture is
// replaced or drawn into by anything but the frame step; the flock itself knows no picture.
#pragma once

#include <array>
#include <cstdint>

#include "Flock.h"
#include "PixelView.h"

namespace mirukiwa {

struct FrameCache {
  bool valid = false;
  // Only compared: the next step on another picture composes the whole of it.
  PixelView picture;
  int32_t fieldWidth = 0;
  int32_t fieldHeight = 0;
  uint32_t colour = 0;
  int32_t count = 0;
  std::array<Rect, MaxUfos> sprites{};  // clipped to the picture

  // The next frame step composes the whole picture.
  void Reset() { valid = false; }
};

}  // namespace mirukiwa
