// The program's icon as a picture for the Linux icon theme: the green saucer of the Windows
// icon (IconIndices), each pixel a whole block, transparent where the art is, with the opacity
// in the top byte (PngAlpha::TopByte).
#pragma once

#include <cstdint>

#include "OwnedPicture.h"

namespace mirukiwa {

// `size` x `size` pixels, a whole multiple of the 32-pixel cell (throws std::invalid_argument
// otherwise).
OwnedPicture IconPicture(int32_t size);

}  // namespace mirukiwa
