// Where the full-screen saver goes and at what scale it draws: the rectangle that spans every
// monitor, the whole-number scale of a screen's dots per inch, and the field that fills a
// client area at that scale. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "PixelView.h"

namespace mirukiwa {

// The rectangle spanning all monitors (the virtual screen, negative coordinates included) when
// no single monitor covers it; nothing when one does (a single or mirrored monitor), where the
// maximised window covers everything already.
std::optional<Rect> SpanningRect(const std::vector<Rect>& monitors);

// round(dpi / 96), at least 1: each logical pixel of the frame becomes a block this wide on
// the screen.
int32_t IntegerScale(uint32_t dpi);

// The field's width or height for a client extent at a scale: rounded up, so that the field
// enlarged by the scale covers the whole client area (the window clips the last, partly shown
// field pixel). The client extent itself at scale 1; a scale below 1 counts as 1.
int32_t FieldExtent(int32_t client, int32_t scale);

}  // namespace mirukiwa
