// The web page's side of the core, compiled to WebAssembly: the flock of one canvas, its frame
// picture at the field's size and the canvas's own picture in the module's memory, in the
// canvas's RGBA order and enlarged by the page's whole scale, into which each frame step's
// changed rectangles are copied for the page to put. Also the settings table and the mouse rule,
// so that the page takes its limits and its ending rule from the one place every front end does.
// The page calls these few functions by their names; the module owns all the state.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "Flock.h"
#include "FrameStep.h"
#include "MouseRule.h"
#include "PixelView.h"
#include "SettingsTable.h"

using namespace mirukiwa;

namespace {

struct Page {
  Flock flock;
  RandomSource random;
  FrameCache cache;
  std::vector<uint32_t> picture;  // the field, 0x00RRGGBB
  std::vector<uint32_t> canvas;   // the canvas's pixels, RGBA bytes in memory order
  int32_t scale = 1;
  MousePoint mouseOrigin = NoMouseOrigin;
  // The rectangles the last step changed, in canvas pixels: left, top, right, bottom each.
  std::array<int32_t, 4 * 2 * MaxUfos> damage{};
};

Page page;

PixelView Picture() {
  return {page.picture.data(), page.flock.FieldWidth, page.flock.FieldHeight,
          page.flock.FieldWidth};
}

// One field rectangle into the canvas: every pixel a scale x scale block, its bytes red, green,
// blue and an opaque alpha, the order of a canvas's image data on a little-endian machine.
void CopyToCanvas(Rect r) {
  const int32_t s = page.scale;
  const int32_t canvasWidth = page.flock.FieldWidth * s;
  const ConstPixelView from = Picture();
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint32_t* row = page.canvas.data() + static_cast<size_t>(y) * s * canvasWidth;
    for (int32_t x = r.left; x < r.right; ++x) {
      const uint32_t p = from.At(x, y);
      const uint32_t rgba = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
      std::fill_n(row + static_cast<size_t>(x) * s, s, rgba);
    }
    for (int32_t k = 1; k < s; ++k) {
      std::copy_n(row + static_cast<size_t>(r.left) * s, (r.right - r.left) * s,
                  row + static_cast<size_t>(k) * canvasWidth + static_cast<size_t>(r.left) * s);
    }
  }
}

}  // namespace

extern "C" {

// A fresh start: a flock of `count` seeded with `seed` in a black field of width x height,
// shown on a canvas `scale` times as large. Returns the canvas's pixels, which stay where they
// are until the next start; the memory may have grown.
uint32_t* StartFlock(int32_t width, int32_t height, int32_t scale, int32_t count, uint32_t seed) {
  page.scale = std::max(scale, 1);
  page.flock.FieldWidth = std::max(width, 1);
  page.flock.FieldHeight = std::max(height, 1);
  page.flock.UfoCount = count;
  page.flock.BackRed = page.flock.BackGreen = page.flock.BackBlue = 0;
  const auto pixels = static_cast<size_t>(page.flock.FieldWidth) * page.flock.FieldHeight;
  // The old pictures go before the new ones are made, so that a new size never holds both.
  std::vector<uint32_t>().swap(page.picture);
  std::vector<uint32_t>().swap(page.canvas);
  page.picture.assign(pixels, 0);
  page.canvas.assign(pixels * page.scale * page.scale, 0xFF000000u);
  page.random.Seed(seed);
  SeedFlock(page.flock, page.random);
  page.cache.Reset();
  return page.canvas.data();
}

// One frame step composed at the time of day `now` (milliseconds since midnight, the core's
// clock), copied into the canvas's pixels. Returns how many rectangles it changed; Damage()
// holds them.
int32_t StepFrame(uint32_t now) {
  const PixelView picture = Picture();
  const FrameDamage damage =
      StepFrame(page.flock, page.cache, picture, page.random, [now] { return now; });
  const int32_t count = damage.whole ? 1 : damage.count;
  for (int32_t k = 0; k < count; ++k) {
    const Rect r = damage.whole ? Rect{0, 0, picture.width, picture.height}
                                : damage.rects[static_cast<size_t>(k)];
    CopyToCanvas(r);
    const int32_t s = page.scale;
    const int32_t place[4] = {r.left * s, r.top * s, r.right * s, r.bottom * s};
    std::copy_n(place, 4, page.damage.data() + 4 * k);
  }
  return count;
}

const int32_t* Damage() {
  return page.damage.data();
}

// The two settings as the dialog allows them: default, minimum, maximum and step of the UFO
// count, then of the frame interval.
const int32_t* Settings() {
  static constexpr int32_t table[] = {
      CountSetting.defaultValue, CountSetting.minimum, CountSetting.maximum, CountSetting.step,
      SpeedSetting.defaultValue, SpeedSetting.minimum, SpeedSetting.maximum, SpeedSetting.step,
  };
  return table;
}

// The saver's mouse rule, with the origin forgotten at every start of the saver mode (a point
// of -1, -1).
int32_t MouseMovedAway(int32_t x, int32_t y) {
  if (x == NoMouseOrigin.x && y == NoMouseOrigin.y) {
    page.mouseOrigin = NoMouseOrigin;
    return 0;
  }
  return mirukiwa::MouseMovedAway(page.mouseOrigin, {x, y}) ? 1 : 0;
}

}  // extern "C"
