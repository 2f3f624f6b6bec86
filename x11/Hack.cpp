// The hack's start, frame tick, reshape and expose, on the core's flock and frame step.
#include "Hack.h"

#include <algorithm>
#include <cstdio>

namespace mirukiwa {

Hack::Hack(Display* display, const HackWindow& window, const HackOptions& options)
    : window_(window.window),
      options_(options),
      presenter_(display, window.window, window.visual, window.depth, options.sharedMemory) {
  flock_.UfoCount = options_.count;
  Start(window.width, window.height);
}

void Hack::Start(int32_t width, int32_t height) {
  // X windows are at least 1 x 1; the guard keeps a zero from any other source out of the
  // picture's arithmetic.
  width = std::max(width, 1);
  height = std::max(height, 1);
  presenter_.Resize(width, height);
  flock_.FieldWidth = width;
  flock_.FieldHeight = height;
  flock_.BackRed = flock_.BackGreen = flock_.BackBlue = 0;
  frames_ = 0;
  RestartFlock();
  presenter_.PresentAll();
  presenter_.Finish();
  AnnounceHeldFrame();
}

void Hack::RestartFlock() {
  random_.Seed(options_.testSeed ? *options_.testSeed : MillisecondsSinceMidnightUtc());
  SeedFlock(flock_, random_);
  // The new picture holds nothing of a frame step yet.
  cache_.Reset();
}

FrameDamage Hack::ComposeFrame() {
  if (!options_.testSeed) {
    return StepFrame(flock_, cache_, presenter_.Picture(), random_, MillisecondsSinceMidnightUtc);
  }
  const uint32_t now = TestSeamClock(*options_.testSeed, frames_ + 1);
  return StepFrame(flock_, cache_, presenter_.Picture(), random_, [now] { return now; });
}

void Hack::Draw() {
  // Under the test seam the picture holds still after the frames asked for.
  if (options_.testSeed && frames_ >= options_.testFrames) return;
  const FrameDamage damage = ComposeFrame();
  ++frames_;
  if (damage.whole) {
    presenter_.PresentAll();
  } else {
    presenter_.Present({damage.rects.data(), static_cast<size_t>(damage.count)});
  }
  presenter_.Finish();
  AnnounceHeldFrame();
}

void Hack::AnnounceHeldFrame() {
  // Said once the server has the frame, so that a test may capture the window at once.
  if (!options_.testSeed || frames_ != options_.testFrames) return;
  std::printf("held %d %dx%d window 0x%lx %s\n", frames_, flock_.FieldWidth, flock_.FieldHeight,
              window_, presenter_.UsesSharedMemory() ? "shm" : "put");
  std::fflush(stdout);
}

void Hack::Reshape(int32_t width, int32_t height) {
  if (width == flock_.FieldWidth && height == flock_.FieldHeight) return;
  Start(width, height);
}

void Hack::Repaint(Rect area) {
  presenter_.Present({&area, 1});
}

}  // namespace mirukiwa
