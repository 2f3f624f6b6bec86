// The flock's seeding and frame step, and the masked drawing of one sprite.
#include "Flock.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include "Raster.h"
#include "SpriteSheet.h"

namespace mirukiwa {

void RandomSource::Seed(uint32_t seed) {
  state_ = seed;
}

int32_t RandomSource::Rand(int32_t n) {
  if (n <= 0) return 0;
  // A Weyl sequence through an integer hash: every seed, the small ones from the clock
  // included, starts a well-mixed stream.
  const auto next = [this] {
    uint32_t z = state_ += 0x9E3779B9u;
    z = (z ^ (z >> 16)) * 0x21F0AAADu;
    z = (z ^ (z >> 15)) * 0x735A2D97u;
    return z ^ (z >> 15);
  };
  // Multiply-shift onto 0..n-1, with the few biased low products rejected so that every
  // value is equally likely.
  const auto range = static_cast<uint32_t>(n);
  uint64_t product = static_cast<uint64_t>(next()) * range;
  if (static_cast<uint32_t>(product) < range) {
    const uint32_t threshold = (0u - range) % range;
    while (static_cast<uint32_t>(product) < threshold) {
      product = static_cast<uint64_t>(next()) * range;
    }
  }
  return static_cast<int32_t>(product >> 32);
}

uint32_t MillisecondsSinceMidnightUtc() {
  using namespace std::chrono;
  constexpr int64_t MillisecondsPerDay = 24 * 60 * 60 * 1000;
  const int64_t now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return static_cast<uint32_t>((now % MillisecondsPerDay + MillisecondsPerDay) %
                               MillisecondsPerDay);
}

namespace {

// The table has ten slots; a larger count from a hand-edited settings file flies ten.
int32_t FlyingCount(int32_t ufoCount) {
  return std::clamp(ufoCount, 0, MaxUfos);
}

}  // namespace

void SeedFlock(Flock& flock, RandomSource& random) {
  UfoTable& t = flock.table;
  const int32_t count = FlyingCount(flock.UfoCount);
  for (int32_t i = 1; i <= count; ++i) {
    t.UfoX[i] = random.Rand(flock.FieldWidth);
    t.UfoY[i] = random.Rand(flock.FieldHeight);
    t.UfoCell[i] = i % 5 + 10;
    t.UfoDX[i] = 2 * random.Rand(16) - 15;
    t.UfoDY[i] = 2 * random.Rand(8) - 7;
  }
  ForgetPreviousFrame(flock);
}

namespace {

bool SamePicture(PixelView a, PixelView b) {
  return a.pixels == b.pixels && a.width == b.width && a.height == b.height && a.stride == b.stride;
}

Rect Bounds(Rect a, Rect b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

void Add(FrameDamage& damage, Rect r) {
  if (!IsEmpty(r)) damage.rects[static_cast<std::size_t>(damage.count++)] = r;
}

// Where a UFO left and where it went: one rectangle when the two overlap, as they do unless
// the UFO jumped, two otherwise.
FrameDamage ChangedPlaces(const ComposedFrame& before, const ComposedFrame& after) {
  FrameDamage damage;
  damage.whole = false;
  const int32_t count = std::max(before.count, after.count);
  for (int32_t k = 0; k < count; ++k) {
    const auto at = static_cast<std::size_t>(k);
    const Rect old = k < before.count ? before.sprites[at] : Rect{};
    const Rect now = k < after.count ? after.sprites[at] : Rect{};
    if (!IsEmpty(old) && !IsEmpty(now) && !IsEmpty(Intersect(old, now))) {
      Add(damage, Bounds(old, now));
    } else {
      Add(damage, old);
      Add(damage, now);
    }
  }
  return damage;
}

}  // namespace

FrameDamage StepFrame(Flock& flock, PixelView picture, RandomSource& random,
                      const DayClock& clock) {
  const uint32_t colour = Rgb(flock.BackRed, flock.BackGreen, flock.BackBlue);
  const Rect field{0, 0, flock.FieldWidth, flock.FieldHeight};
  ComposedFrame& previous = flock.previous;
  // The picture still holds the previous frame: everywhere in the field but under its sprites
  // it already shows this colour, so refilling those places gives the same picture as a full
  // fill.
  const bool incremental =
      previous.valid && previous.colour == colour && SamePicture(previous.picture, picture) &&
      previous.fieldWidth == flock.FieldWidth && previous.fieldHeight == flock.FieldHeight;
  if (incremental) {
    for (int32_t k = 0; k < previous.count; ++k) {
      FillRect(picture, Intersect(previous.sprites[static_cast<std::size_t>(k)], field), colour);
    }
  } else {
    FillRect(picture, field, colour);
  }
  random.Seed(clock());

  UfoTable& t = flock.table;
  const int32_t count = FlyingCount(flock.UfoCount);
  const int32_t right = flock.FieldWidth - CellSize;
  const int32_t bottom = flock.FieldHeight - CellSize;
  const Rect whole{0, 0, picture.width, picture.height};
  ComposedFrame composed{true, picture, flock.FieldWidth, flock.FieldHeight, colour, count, {}};
  for (int32_t i = 1; i <= count; ++i) {
    t.UfoJitterX[i] = i * (2 * random.Rand(10) - 9);
    t.UfoJitterY[i] = i * (2 * random.Rand(4) - 3);

    t.UfoX[i] += t.UfoDX[i] + t.UfoJitterX[i];
    if (t.UfoX[i] < 0) {
      t.UfoX[i] = -t.UfoX[i];
      t.UfoDX[i] = -t.UfoDX[i];
      flock.BackRed += 8;
    }
    if (t.UfoX[i] > right) {
      t.UfoX[i] = 2 * flock.FieldWidth - 64 - t.UfoX[i];
      t.UfoDX[i] = -t.UfoDX[i];
      flock.BackGreen += 8;
    }

    t.UfoY[i] += t.UfoDY[i] + t.UfoJitterY[i];
    if (t.UfoY[i] < 0) {
      t.UfoY[i] = -t.UfoY[i];
      t.UfoDY[i] = -t.UfoDY[i];
      flock.BackBlue += 4;
    }
    if (t.UfoY[i] > bottom) {
      t.UfoY[i] = 2 * flock.FieldHeight - 64 - t.UfoY[i];
      t.UfoDY[i] = -t.UfoDY[i];
      flock.BackBlue += 4;
    }

    DrawSprite(picture, t.UfoX[i], t.UfoY[i], t.UfoCell[i]);
    // 64-bit so that a position near the end of the range cannot wrap the far edge.
    const auto edge = [](int32_t from) {
      return static_cast<int32_t>(std::min<int64_t>(int64_t{from} + CellSize, INT32_MAX));
    };
    composed.sprites[static_cast<std::size_t>(i - 1)] =
        Intersect({t.UfoX[i], t.UfoY[i], edge(t.UfoX[i]), edge(t.UfoY[i])}, whole);
  }

  FrameDamage damage;
  if (incremental) damage = ChangedPlaces(previous, composed);
  previous = composed;
  return damage;
}

void ForgetPreviousFrame(Flock& flock) {
  flock.previous.valid = false;
}

void DrawSprite(PixelView picture, int32_t x, int32_t y, int32_t cell) {
  // The flock asks only for cells 10 to 14; any other number draws nothing.
  if (cell < 0 || cell >= CellCount) return;
  const SpriteSheet& sheet = TheSpriteSheet();
  const Rect from{cell * CellSize, 0, cell * CellSize + CellSize, CellSize};
  CopyAnd(picture, x, y, sheet.MaskStrip(), from);
  CopyOr(picture, x, y, sheet.SpriteStrip(), from);
}

}  // namespace mirukiwa
