// The image component: a region of its form that shows a picture at its own top-left corner,
// each picture pixel as a scale x scale block (nearest neighbour, so pixel art stays crisp on a
// scaled screen). The picture is a top-down 32-bit DIB section whose bits are drawn into
// directly (as a PixelView); drawing only marks the changed part of the form for repainting, and
// the form's paint handling calls Paint. No window of its own and no background erase, so no
// flicker.
#pragma once

#include <windows.h>

#include "PixelView.h"

namespace mirukiwa {

class Form;

class Image {
 public:
  explicit Image(Form& owner) : owner_(owner) {}
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Takes a copy of `bitmap` (any GDI bitmap) as the picture; the image then has its size
  // (auto-size). Throws Failure when there is no memory for the copy.
  void AssignPicture(HBITMAP bitmap);
  bool HasPicture() const { return picture_ != nullptr; }
  // The picture's pixels; pending GDI drawing into it is flushed first. Empty without a picture.
  PixelView Pixels() const;

  // Position in the form's client area; with a picture its size is the picture's (in picture
  // pixels; on the form times the scale).
  void SetBounds(int left, int top, int width, int height);
  // The area it covers on the form.
  RECT Bounds() const { return {left_, top_, left_ + width_ * scale_, top_ + height_ * scale_}; }
  // Form pixels per picture pixel, 1 or more.
  int Scale() const { return scale_; }
  void SetScale(int scale);
  bool Contains(int x, int y) const;

  // The picture was drawn into: marks the given rectangles of it (picture coordinates), or all
  // of it, for repainting.
  void Changed(const Rect* rects, int count);
  void Changed();

  // Copies the picture to (left, top) of `dc`.
  void Paint(HDC dc) const;

 private:
  void Release();

  Form& owner_;
  HBITMAP picture_ = nullptr;
  uint32_t* bits_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  int scale_ = 1;
};

}  // namespace mirukiwa
