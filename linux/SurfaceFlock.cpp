// One picture's saver: its starts on black, its frame steps and the held-frame line.
#include "SurfaceFlock.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace mirukiwa {

SurfaceFlock::SurfaceFlock(int32_t count, HackTime time) : time_(std::move(time)) {
  flock_.UfoCount = count;
}

PixelView SurfaceFlock::Start(int32_t width, int32_t height) {
  // Windows and surfaces are at least 1 x 1; the guard keeps a zero from any other source out
  // of the picture's arithmetic.
  width = std::max(width, 1);
  height = std::max(height, 1);
  // The old picture goes before the new one is made (and a smaller one keeps nothing of the
  // larger), so that a new size never holds both.
  std::vector<uint32_t>().swap(ownPicture_);
  ownPicture_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  Start(PixelView{ownPicture_.data(), width, height, width});
  return picture_;
}

void SurfaceFlock::Start(PixelView picture) {
  if (picture.pixels != ownPicture_.data()) ownPicture_ = {};
  picture_ = picture;
  flock_.FieldWidth = picture.width;
  flock_.FieldHeight = picture.height;
  flock_.BackRed = flock_.BackGreen = flock_.BackBlue = 0;
  random_.Seed(time_.seed());
  SeedFlock(flock_, random_);
  // The new picture holds nothing of a frame step yet.
  cache_.Reset();
  frames_ = 0;
  reported_ = false;
}

FrameDamage SurfaceFlock::Step() {
  const int32_t frame = frames_ + 1;
  const FrameDamage damage =
      StepFrame(flock_, cache_, picture_, random_, [this, frame] { return time_.clock(frame); });
  frames_ = frame;
  return damage;
}

void SurfaceFlock::ReportHeld(std::string_view detail) {
  if (reported_ || !time_.holdAfter || frames_ != *time_.holdAfter) return;
  reported_ = true;
  std::printf("held %d %dx%d %.*s\n", frames_, flock_.FieldWidth, flock_.FieldHeight,
              static_cast<int>(detail.size()), detail.data());
  std::fflush(stdout);
}

}  // namespace mirukiwa
