// The hack as XScreenSaver hacks are written: made on a window with its options (init), one
// frame per tick (draw), a fresh start on a new window size (reshape), the picture again where
// the window was exposed, and everything given back when it is destroyed (free). It draws and
// nothing else: the event loop, the window and the signals are the program's (Main.cpp).
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

#include "FramePresenter.h"
#include "FrameTime.h"
#include "HackOptions.h"
#include "SurfaceFlock.h"
#include "TargetWindow.h"

namespace mirukiwa {

class Hack {
 public:
  // Starts on the window: a black picture of its size and a flock seeded in it.
  Hack(Display* display, const HackWindow& window, const HackOptions& options, HackTime time);

  // One tick: the next frame, of which only the changed parts go to the window.
  void Draw();
  // A new window size starts again as a fresh start does: a new flock in the new field, on
  // black. The same size changes nothing.
  void Reshape(int32_t width, int32_t height);
  // The window lost this part of its picture.
  void Repaint(Rect area);

  int32_t Width() const { return flock_.Width(); }
  int32_t Height() const { return flock_.Height(); }
  bool UsesSharedMemory() const { return presenter_.UsesSharedMemory(); }

 private:
  void Start(int32_t width, int32_t height);
  // After a frame's presenting: waits for the server, and tells of the held frame.
  void Show(bool presented);
  void AnnounceHeldFrame();

  Window window_;
  FramePresenter presenter_;
  // The flock on the presenter's picture.
  SurfaceFlock flock_;
  // The window may miss parts of the picture (an ending signal stopped their presenting).
  bool unshown_ = false;
};

}  // namespace mirukiwa
