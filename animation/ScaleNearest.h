// Nearest-neighbour enlargement by a whole factor in software: the Wayland client enlarges its
// frame into a buffer of the output's scale with it (at factor 1 it is a plain copy), and a
// benchmark weighs it against composing at the screen's size. The Windows saver leaves the
// enlarging to the system's stretched copy. Portable.
#pragma once

#include <cstdint>

#include "PixelView.h"

namespace mirukiwa {

// Enlarges `source` by a whole factor into `destination`, each source pixel becoming a factor x
// factor block, as far as the destination reaches; the rest of the destination is left alone.
// Every pixel written has the bits of `set` set as well (a buffer whose unused byte must say
// opaque gets 0xFF000000). A factor below 1 does nothing. The two must not overlap.
void ScaleNearest(ConstPixelView source, PixelView destination, int32_t factor, uint32_t set = 0);

}  // namespace mirukiwa
