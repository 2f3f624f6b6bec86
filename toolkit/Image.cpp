// The image component on a DIB section.
#include "Image.h"

#include "Failure.h"
#include "Form.h"

namespace mirukiwa {

Image::~Image() {
  Release();
}

void Image::Release() {
  if (picture_) DeleteObject(picture_);
  picture_ = nullptr;
  bits_ = nullptr;
}

void Image::AssignPicture(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) {
    throw Failure(L"EInvalidGraphic", L"ビットマップが無効です");
  }
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = info.bmWidth;
  format.bmiHeader.biHeight = -info.bmHeight;  // top-down: row 0 is the top row
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP picture = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!picture) throw Failure(L"EOutOfResources", L"メモリが足りません");

  const HDC source = CreateCompatibleDC(nullptr);
  const HDC target = CreateCompatibleDC(nullptr);
  if (source && target) {
    const HGDIOBJ oldSource = SelectObject(source, bitmap);
    const HGDIOBJ oldTarget = SelectObject(target, picture);
    BitBlt(target, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, oldSource);
    SelectObject(target, oldTarget);
  }
  if (source) DeleteDC(source);
  if (target) DeleteDC(target);
  GdiFlush();

  Release();
  picture_ = picture;
  bits_ = static_cast<uint32_t*>(bits);
  width_ = info.bmWidth;
  height_ = info.bmHeight;
  Changed();
}

PixelView Image::Pixels() const {
  if (!picture_) return {};
  GdiFlush();
  return {bits_, width_, height_, width_};
}

void Image::SetBounds(int left, int top, int width, int height) {
  Changed();
  left_ = left;
  top_ = top;
  if (!picture_) {
    width_ = width;
    height_ = height;
  }
  Changed();
}

void Image::SetScale(int scale) {
  Changed();
  scale_ = scale < 1 ? 1 : scale;
  Changed();
}

bool Image::Contains(int x, int y) const {
  const RECT bounds = Bounds();
  return x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
}

void Image::Changed(const Rect* rects, int count) {
  // Only a form with a window has anything to repaint (InvalidateRect with no window would
  // mark every window of the desktop).
  if (!owner_.HandleAllocated()) return;
  const HWND window = owner_.Handle();
  // Every invalidation is a request to the window system: the frame's rectangles go as one
  // region.
  HRGN changed = nullptr;
  for (int i = 0; i < count; ++i) {
    const RECT area{left_ + rects[i].left * scale_, top_ + rects[i].top * scale_,
                    left_ + rects[i].right * scale_, top_ + rects[i].bottom * scale_};
    if (area.right <= area.left || area.bottom <= area.top) continue;
    const HRGN piece = CreateRectRgnIndirect(&area);
    if (!piece) {
      // Out of GDI objects: invalidating the rectangle itself still presents it.
      InvalidateRect(window, &area, FALSE);
    } else if (!changed) {
      changed = piece;
    } else {
      CombineRgn(changed, changed, piece, RGN_OR);
      DeleteObject(piece);
    }
  }
  if (changed) {
    InvalidateRgn(window, changed, FALSE);
    DeleteObject(changed);
  }
}

void Image::Changed() {
  const Rect all{0, 0, width_, height_};
  Changed(&all, 1);
}

void Image::Paint(HDC dc) const {
  if (!picture_) return;
  const HDC memory = CreateCompatibleDC(dc);
  if (!memory) return;
  const HGDIOBJ old = SelectObject(memory, picture_);
  if (scale_ == 1) {
    BitBlt(dc, left_, top_, width_, height_, memory, 0, 0, SRCCOPY);
  } else {
    // COLORONCOLOR drops and repeats pixels without blending: at a whole factor each picture
    // pixel becomes an exact block.
    const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, left_, top_, width_ * scale_, height_ * scale_, memory, 0, 0, width_, height_,
               SRCCOPY);
    SetStretchBltMode(dc, oldMode);
  }
  SelectObject(memory, old);
  DeleteDC(memory);
}

}  // namespace mirukiwa
