// The hack's start, frame tick, reshape and expose, on the core's flock and frame step.
#include "Hack.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace mirukiwa {

Hack::Hack(Display* display, const HackWindow& window, const HackOptions& options, HackTime time)
    : window_(window.window),
      presenter_(display, window.window, window.visual, window.depth, options.sharedMemory),
      flock_(options.count, std::move(time)) {
  Start(window.width, window.height);
}

void Hack::Start(int32_t width, int32_t height) {
  // X windows are at least 1 x 1; the guard keeps a zero from any other source out of the
  // picture's arithmetic.
  presenter_.Resize(std::max(width, 1), std::max(height, 1));
  flock_.Start(presenter_.Picture());
  Show(presenter_.PresentAll());
}

void Hack::Draw() {
  if (flock_.Holding()) return;
  const FrameDamage damage = flock_.Step();
  if (damage.whole || unshown_) {
    Show(presenter_.PresentAll());
  } else {
    Show(presenter_.Present({damage.rects.data(), static_cast<size_t>(damage.count)}));
  }
}

void Hack::Show(bool presented) {
  presenter_.Finish();
  // An ending signal stopped the picture half way: the loop ends now, and otherwise the next
  // frame would send all of it.
  unshown_ = !presented;
  if (presented) AnnounceHeldFrame();
}

void Hack::AnnounceHeldFrame() {
  // Said once the server has the frame.
  char detail[64];
  std::snprintf(detail, sizeof detail, "window 0x%lx %s", window_,
                presenter_.UsesSharedMemory() ? "shm" : "put");
  flock_.ReportHeld(detail);
}

void Hack::Reshape(int32_t width, int32_t height) {
  if (width == flock_.Width() && height == flock_.Height()) return;
  Start(width, height);
}

void Hack::Repaint(Rect area) {
  if (!presenter_.Present({&area, 1})) unshown_ = true;
}

}  // namespace mirukiwa
