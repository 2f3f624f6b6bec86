// The sprite sheet's pictures as text art (SpriteArt.cpp), read by the sheet and the icon.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace mirukiwa {

inline constexpr int32_t ArtCells = 15;
inline constexpr int32_t ArtRows = 32;
// A line break, then 32 rows of 32 characters each ended by a line break.
inline constexpr std::size_t ArtTextSize = 1 + ArtRows * (ArtRows + 1);

// The character at position i stands for palette index i.
inline constexpr std::string_view ArtLegend = "#rgybptsxRGYBPTW";
inline constexpr char ArtTransparent = '.';

extern const std::array<std::string_view, ArtCells> SpriteArt;

// The character of pixel (x, y) of a cell's art.
constexpr char ArtPixel(std::string_view art, int32_t x, int32_t y) {
  return art[1 + static_cast<std::size_t>(y) * (ArtRows + 1) + static_cast<std::size_t>(x)];
}

}  // namespace mirukiwa
