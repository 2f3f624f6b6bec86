// The program's icon as the bytes of an .ico file: one 32 x 32, 16-colour image of the green
// saucer with its AND mask, both from the sprite art. main/Mirukiwa.ico is written from this
// (tools/sprite_art) and a test holds the two together.
#pragma once

#include <cstdint>
#include <vector>

namespace mirukiwa {

std::vector<uint8_t> IconFileBytes();

}  // namespace mirukiwa
