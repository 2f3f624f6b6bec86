// The image component: what it paints is its picture at its place, at scale 1 pixel for pixel
// and at a whole scale as exact blocks (no blending); drawing marks only the changed part.
#include <gtest/gtest.h>

#include <vector>

#include "Form.h"
#include "Image.h"

namespace mirukiwa {
namespace {

class ImageForm : public Form {
 public:
  ImageForm() : Form(L"ImageTestForm") {
    SetBorderStyle(BorderStyle::None);
    SetClientSize(64, 48);
  }
  void Paint(HDC dc, const RECT&) override { image.Paint(dc); }
  Image image{*this};
};

// A DIB to print the form's client area into.
struct Capture {
  Capture(HWND window, int width, int height) : width(width) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels = static_cast<const uint32_t*>(bits);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    GdiFlush();
  }
  ~Capture() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  uint32_t At(int x, int y) const { return pixels[y * width + x] & 0xFFFFFF; }
  int width;
  HBITMAP bitmap;
  const uint32_t* pixels;
  HDC dc;
  HGDIOBJ old;
};

// A picture of 16 x 12 distinct colours.
void AssignPattern(Image& image) {
  const HDC screen = GetDC(nullptr);
  const HBITMAP source = CreateCompatibleBitmap(screen, 16, 12);
  ReleaseDC(nullptr, screen);
  image.AssignPicture(source);
  DeleteObject(source);
  const PixelView view = image.Pixels();
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) view.At(x, y) = Rgb(x * 16, y * 20, 0x80);
}

TEST(Image, PaintsThePictureAtItsPlacePixelForPixel) {
  ImageForm form;
  AssignPattern(form.image);
  form.image.SetBounds(5, 3, 0, 0);
  const Capture capture(form.Handle(), 64, 48);
  const PixelView view = form.image.Pixels();
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(capture.At(5 + x, 3 + y), view.At(x, y)) << x << "," << y;
  EXPECT_TRUE(form.image.Contains(5, 3));
  EXPECT_TRUE(form.image.Contains(20, 14));
  EXPECT_FALSE(form.image.Contains(21, 14));
  EXPECT_FALSE(form.image.Contains(4, 3));
}

TEST(Image, AtAWholeScaleEveryPixelBecomesAnExactBlock) {
  ImageForm form;
  AssignPattern(form.image);
  form.image.SetScale(3);
  const Capture capture(form.Handle(), 64, 48);
  const PixelView view = form.image.Pixels();
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 48; ++x)
      ASSERT_EQ(capture.At(x, y), view.At(x / 3, y / 3)) << x << "," << y;
  const RECT bounds = form.image.Bounds();
  EXPECT_EQ(bounds.right, 48);
  EXPECT_EQ(bounds.bottom, 36);
  EXPECT_TRUE(form.image.Contains(47, 35));
  EXPECT_FALSE(form.image.Contains(48, 35));
}

TEST(Image, DrawingMarksOnlyTheChangedRectanglesScaled) {
  ImageForm form;
  AssignPattern(form.image);
  form.image.SetBounds(4, 2, 0, 0);
  form.image.SetScale(2);
  // Only a visible window keeps an update region.
  ShowWindow(form.Handle(), SW_SHOWNOACTIVATE);
  ValidateRect(form.Handle(), nullptr);
  const Rect changed{3, 1, 5, 4};
  form.image.Changed(&changed, 1);
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(form.Handle(), &update, FALSE));
  EXPECT_EQ(update.left, 4 + 6);
  EXPECT_EQ(update.top, 2 + 2);
  EXPECT_EQ(update.right, 4 + 10);
  EXPECT_EQ(update.bottom, 2 + 8);
}

TEST(Image, AFormWithoutAWindowIsNotTouched) {
  ImageForm form;
  AssignPattern(form.image);
  form.image.Changed();
  EXPECT_FALSE(form.HandleAllocated());
}

}  // namespace
}  // namespace mirukiwa
