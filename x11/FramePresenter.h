// The frame picture on X11 and how it reaches the window. The picture is an XImage in shared
// memory when the server offers MIT-SHM and can attach it (the server then copies straight
// from it), otherwise an XImage in the client's memory sent with XPutImage. On the usual
// 24-bit TrueColor visual with 32-bit pixels the image's own memory is the core's picture;
// any other TrueColor visual (16 bits, a 32-bit one with alpha, another channel order) gets a
// picture of its own, converted rectangle by rectangle as it is presented.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "PixelView.h"

namespace mirukiwa {

// How the core's 0x00RRGGBB colours become pixels of one TrueColor visual, worked out once for
// the visual: each byte scaled to its mask's width and moved to its place (so that 255 is the
// channel's full value on a 5-, 6- or 10-bit channel too), and every bit of the depth that no
// colour uses set, which makes the alpha of a 32-bit visual opaque under a compositor.
class VisualFormat {
 public:
  VisualFormat(const Visual& visual, int depth);

  uint32_t Pixel(uint32_t colour) const {
    return red_[colour >> 16 & 0xFF] | green_[colour >> 8 & 0xFF] | blue_[colour & 0xFF] | opaque_;
  }
  // The core's pixels are the visual's as they stand.
  bool IsCoreFormat() const { return core_; }

 private:
  std::array<uint32_t, 256> red_{};
  std::array<uint32_t, 256> green_{};
  std::array<uint32_t, 256> blue_{};
  uint32_t opaque_ = 0;
  bool core_ = false;
};

class FramePresenter {
 public:
  // For a window (or the root window) with this visual and depth. Only TrueColor visuals
  // serve; the constructor throws std::runtime_error for any other.
  FramePresenter(Display* display, Drawable window, Visual* visual, int depth, bool sharedMemory);
  ~FramePresenter();
  FramePresenter(const FramePresenter&) = delete;
  FramePresenter& operator=(const FramePresenter&) = delete;

  // A new picture of this size, black. Throws std::runtime_error when no image can be made.
  void Resize(int32_t width, int32_t height);

  // Where the core draws: 0x00RRGGBB pixels of the current size.
  PixelView Picture() const { return picture_; }

  // Sends these parts of the picture (clipped to it) to the window at the same places, a large
  // part in bands (Bands.h). False when an ending signal stopped it before the end: the window
  // may then miss some of them.
  bool Present(std::span<const Rect> areas);
  bool PresentAll();
  // Waits until the server has done every copy asked for, so that the next frame can be drawn
  // into the shared picture without tearing the one still being read.
  void Finish();

  bool UsesSharedMemory() const { return shared_; }
  // Pixel bytes the server has been asked to copy so far.
  uint64_t PixelBytes() const { return pixelBytes_; }

 private:
  void Release();
  bool AttachSharedImage(int32_t width, int32_t height);
  void Convert(Rect area);
  void Put(Rect area);

  Display* display_;
  Drawable window_;
  Visual* visual_;
  int depth_;
  VisualFormat format_;
  bool offerShared_;
  bool direct_;  // the image's memory holds 0x00RRGGBB pixels as the core draws them
  GC gc_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool shared_ = false;
  std::vector<uint32_t> ownPicture_;  // the core's picture when it cannot be the image itself
  PixelView picture_;
  uint64_t pixelBytes_ = 0;
};

}  // namespace mirukiwa
