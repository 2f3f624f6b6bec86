// sprite_art: pictures of the sprite sheet for people.
//   sprite_art sheet OUT.png   the sheet scaled up: the cells drawn through their masks onto a
//                              grey checkerboard, then the mask strip and the sprite strip
//   sprite_art icon OUT.ico    the program's icon
// The PNG is written by a small encoder of its own (deflate with the fixed Huffman codes and a
// simple match finder), enough for flat pixel art.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Flock.h"
#include "IconFile.h"
#include "SpriteSheet.h"

namespace {

using namespace mirukiwa;

constexpr int32_t Scale = 4;
constexpr int32_t Margin = 8;

// ---- deflate ---------------------------------------------------------------------------------

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  // Extra bits and block headers go least significant bit first.
  void Bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
  }
  // Huffman codes go most significant bit first.
  void Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  void Flush() {
    if (used_ > 0) out_.push_back(static_cast<uint8_t>(byte_));
    byte_ = 0, used_ = 0;
  }

 private:
  void Bit(uint32_t b) {
    byte_ |= b << used_;
    if (++used_ == 8) Flush();
  }
  std::vector<uint8_t>& out_;
  uint32_t byte_ = 0;
  int used_ = 0;
};

void Literal(BitWriter& w, uint32_t symbol) {
  if (symbol < 144) return w.Code(0x30 + symbol, 8);
  if (symbol < 256) return w.Code(0x190 + symbol - 144, 9);
  if (symbol < 280) return w.Code(symbol - 256, 7);
  w.Code(0xC0 + symbol - 280, 8);
}

void Match(BitWriter& w, uint32_t length, uint32_t distance) {
  static constexpr std::array<uint16_t, 29> LengthBase = {
      3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr std::array<uint8_t, 29> LengthExtra = {
      0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static constexpr std::array<uint16_t, 30> DistanceBase = {
      1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
      193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static constexpr std::array<uint8_t, 30> DistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                            4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                            9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  int l = 28;
  while (LengthBase[l] > length) --l;
  Literal(w, 257 + l);
  w.Bits(length - LengthBase[l], LengthExtra[l]);
  int d = 29;
  while (DistanceBase[d] > distance) --d;
  w.Code(d, 5);
  w.Bits(distance - DistanceBase[d], DistanceExtra[d]);
}

uint32_t Adler32(const std::vector<uint8_t>& data) {
  uint32_t a = 1, b = 0;
  for (const uint8_t byte : data) a = (a + byte) % 65521, b = (b + a) % 65521;
  return b << 16 | a;
}

// A zlib stream: one fixed-code block, greedy matches from a hash chain over the last 32 KB.
std::vector<uint8_t> Zlib(const std::vector<uint8_t>& data) {
  constexpr uint32_t Window = 32768, MaxMatch = 258, HashSize = 1 << 15, MaxChain = 64;
  std::vector<uint8_t> out = {0x78, 0x01};
  BitWriter w(out);
  w.Bits(1, 1), w.Bits(1, 2);  // final block, fixed codes
  std::vector<int64_t> head(HashSize, -1), previous(data.size(), -1);
  const auto hash = [&](size_t i) {
    return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & (HashSize - 1);
  };
  const auto insert = [&](size_t i) {
    if (i + 2 >= data.size()) return;
    const uint32_t h = hash(i);
    previous[i] = head[h];
    head[h] = static_cast<int64_t>(i);
  };
  size_t i = 0;
  while (i < data.size()) {
    uint32_t bestLength = 0, bestDistance = 0;
    if (i + 2 < data.size()) {
      int64_t candidate = head[hash(i)];
      for (uint32_t chain = 0; candidate >= 0 && chain < MaxChain; ++chain) {
        const size_t from = static_cast<size_t>(candidate);
        if (i - from > Window) break;
        uint32_t length = 0;
        const size_t limit = std::min<size_t>(MaxMatch, data.size() - i);
        while (length < limit && data[from + length] == data[i + length]) ++length;
        if (length > bestLength)
          bestLength = length, bestDistance = static_cast<uint32_t>(i - from);
        candidate = previous[from];
      }
    }
    if (bestLength >= 3) {
      Match(w, bestLength, bestDistance);
      for (uint32_t k = 0; k < bestLength; ++k) insert(i + k);
      i += bestLength;
    } else {
      Literal(w, data[i]);
      insert(i);
      ++i;
    }
  }
  Literal(w, 256);
  w.Flush();
  const uint32_t adler = Adler32(data);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(adler >> shift));
  return out;
}

// ---- PNG -------------------------------------------------------------------------------------

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body) {
  const auto u32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(v >> shift));
  };
  u32(static_cast<uint32_t>(body.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), body.begin(), body.end());
  u32(Crc32(png.data() + start, png.size() - start));
}

// An 8-bit RGB image, every row with filter type 0.
std::vector<uint8_t> Png(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (1 + 3 * width));
  for (int32_t y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      raw.push_back(static_cast<uint8_t>(p >> 16));
      raw.push_back(static_cast<uint8_t>(p >> 8));
      raw.push_back(static_cast<uint8_t>(p));
    }
  }
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  for (const uint32_t v : {uint32_t(width), uint32_t(height)}) {
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<uint8_t>(v >> shift));
  }
  header.insert(header.end(),
                {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", Zlib(raw));
  Chunk(png, "IEND", {});
  return png;
}

// ---- the pictures ----------------------------------------------------------------------------

// Three bands, each the 480 x 32 strip scaled up: the cells drawn as the flock draws them
// (mask AND, sprite OR) onto a checkerboard that shows the outlines, the mask strip, and the
// sprite strip as stored.
std::vector<uint8_t> SheetPng() {
  const SpriteSheet& sheet = TheSpriteSheet();
  const int32_t bandHeight = CellSize * Scale;
  const int32_t width = StripWidth * Scale + 2 * Margin;
  const int32_t height = 3 * bandHeight + 4 * Margin;
  std::vector<uint32_t> image(static_cast<size_t>(width) * height, 0x5A5A5A);
  const PixelView picture{image.data(), width, height, width};

  std::vector<uint32_t> composed(static_cast<size_t>(StripWidth) * CellSize);
  const PixelView strip{composed.data(), StripWidth, CellSize, StripWidth};
  for (int32_t y = 0; y < CellSize; ++y) {
    for (int32_t x = 0; x < StripWidth; ++x) {
      strip.At(x, y) = ((x / 4 + y / 4) % 2) ? 0x8C8C8C : 0x6E6E6E;
    }
  }
  for (int32_t cell = 0; cell < CellCount; ++cell) DrawSprite(strip, cell * CellSize, 0, cell);

  const ConstPixelView bands[] = {strip, sheet.MaskStrip(), sheet.SpriteStrip()};
  for (int32_t band = 0; band < 3; ++band) {
    const int32_t top = Margin + band * (bandHeight + Margin);
    for (int32_t y = 0; y < bandHeight; ++y) {
      for (int32_t x = 0; x < StripWidth * Scale; ++x) {
        picture.At(Margin + x, top + y) = bands[band].At(x / Scale, y / Scale);
      }
    }
  }
  return Png(image, width, height);
}

bool WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "sheet") != 0 && std::strcmp(argv[1], "icon") != 0)) {
    std::fprintf(stderr, "usage: sprite_art sheet OUT.png | sprite_art icon OUT.ico\n");
    return 2;
  }
  const bool sheet = std::strcmp(argv[1], "sheet") == 0;
  if (!WriteFile(argv[2], sheet ? SheetPng() : IconFileBytes())) {
    std::fprintf(stderr, "sprite_art: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
