// The frame picture's XImage, in shared memory or the client's, and the copies to the window.
#include "FramePresenter.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "Bands.h"
#include "XErrors.h"

namespace mirukiwa {
namespace {

constexpr int NativeByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

// The bits of a pixel of this depth.
uint32_t DepthMask(int depth) {
  return depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
}

// The window's visual, which must be TrueColor: only TrueColor is drawn.
const Visual& TrueColorVisual(const Visual* visual) {
  if (visual->c_class != TrueColor) {
    throw std::runtime_error("the window's visual is not TrueColor; only TrueColor is drawn");
  }
  return *visual;
}

}  // namespace

VisualFormat::VisualFormat(const Visual& visual, int depth) {
  const auto fill = [](std::array<uint32_t, 256>& table, unsigned long mask) {
    const auto bits = static_cast<uint32_t>(mask);
    if (bits == 0) return;
    const int shift = std::countr_zero(bits);
    const uint32_t full = bits >> shift;
    for (uint32_t value = 0; value < 256; ++value) {
      table[value] = static_cast<uint32_t>((uint64_t{value} * full + 127) / 255) << shift;
    }
  };
  fill(red_, visual.red_mask);
  fill(green_, visual.green_mask);
  fill(blue_, visual.blue_mask);
  opaque_ = DepthMask(depth) &
            ~static_cast<uint32_t>(visual.red_mask | visual.green_mask | visual.blue_mask);
  core_ = visual.red_mask == 0xFF0000 && visual.green_mask == 0xFF00 && visual.blue_mask == 0xFF &&
          opaque_ == 0;
}

FramePresenter::FramePresenter(Display* display, Drawable window, Visual* visual, int depth,
                               bool sharedMemory)
    : display_(display),
      window_(window),
      visual_(visual),
      depth_(depth),
      format_(TrueColorVisual(visual), depth),
      offerShared_(sharedMemory && XShmQueryExtension(display)) {
  XGCValues values{};
  values.graphics_exposures = False;
  gc_ = XCreateGC(display_, window_, GCGraphicsExposures, &values);
}

FramePresenter::~FramePresenter() {
  Release();
  XFreeGC(display_, gc_);
}

void FramePresenter::Release() {
  if (!image_) return;
  if (shared_) {
    XShmDetach(display_, &segment_);
    // The server lets go of the segment before this side does.
    XSync(display_, False);
    shmdt(segment_.shmaddr);
    image_->data = nullptr;
    shared_ = false;
  }
  XDestroyImage(image_);  // frees the client memory of an unshared image
  image_ = nullptr;
  picture_ = {};
}

bool FramePresenter::AttachSharedImage(int32_t width, int32_t height) {
  image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                           &segment_, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image_) return false;
  const size_t bytes = static_cast<size_t>(image_->bytes_per_line) * image_->height;
  segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  void* memory = segment_.shmid >= 0 ? shmat(segment_.shmid, nullptr, 0) : nullptr;
  bool attached = false;
  if (memory && memory != reinterpret_cast<void*>(-1)) {
    segment_.shmaddr = image_->data = static_cast<char*>(memory);
    segment_.readOnly = False;
    // A server on another machine, or in another container, cannot attach the segment and
    // answers with an error: then the image goes by XPutImage instead.
    XErrorTrap trap(display_);
    XShmAttach(display_, &segment_);
    attached = !trap.Caught();
    if (!attached) shmdt(memory);
  }
  // Marked for removal now: the kernel frees it once both sides have detached, even if this
  // process is killed.
  if (segment_.shmid >= 0) shmctl(segment_.shmid, IPC_RMID, nullptr);
  if (!attached) {
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
    return false;
  }
  shared_ = true;
  return true;
}

void FramePresenter::Resize(int32_t width, int32_t height) {
  Release();
  if (!offerShared_ || !AttachSharedImage(width, height)) {
    image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                          static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!image_) throw std::runtime_error("no image of the window's size can be made");
    image_->data = static_cast<char*>(
        std::calloc(static_cast<size_t>(image_->bytes_per_line), static_cast<size_t>(height)));
    if (!image_->data) {
      XDestroyImage(image_);
      image_ = nullptr;
      throw std::runtime_error("not enough memory for a picture of the window's size");
    }
    // The pixels are written in this machine's order; Xlib reorders them for a server that
    // uses the other one.
    image_->byte_order = NativeByteOrder;
  }
  // Both kinds of memory start zeroed, which is black on a TrueColor visual.
  direct_ = image_->bits_per_pixel == 32 && image_->byte_order == NativeByteOrder &&
            format_.IsCoreFormat();
  if (direct_) {
    ownPicture_ = {};
    picture_ = {reinterpret_cast<uint32_t*>(image_->data), width, height,
                image_->bytes_per_line / 4};
  } else {
    ownPicture_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    picture_ = {ownPicture_.data(), width, height, width};
  }
}

void FramePresenter::Convert(Rect area) {
  // Pixels of 32 and 16 bits in this machine's order are written as they are; any other kind
  // through Xlib's own pixel access.
  const bool native = image_->byte_order == NativeByteOrder;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const uint32_t* row = picture_.Row(y);
    char* line = image_->data + static_cast<ptrdiff_t>(y) * image_->bytes_per_line;
    if (native && image_->bits_per_pixel == 32) {
      auto* out = reinterpret_cast<uint32_t*>(line);
      for (int32_t x = area.left; x < area.right; ++x) out[x] = format_.Pixel(row[x]);
    } else if (native && image_->bits_per_pixel == 16) {
      auto* out = reinterpret_cast<uint16_t*>(line);
      for (int32_t x = area.left; x < area.right; ++x) {
        out[x] = static_cast<uint16_t>(format_.Pixel(row[x]));
      }
    } else {
      for (int32_t x = area.left; x < area.right; ++x) {
        XPutPixel(image_, x, y, format_.Pixel(row[x]));
      }
    }
  }
}

void FramePresenter::Put(Rect area) {
  const int x = area.left, y = area.top;
  const auto width = static_cast<unsigned>(area.right - area.left);
  const auto height = static_cast<unsigned>(area.bottom - area.top);
  if (shared_) {
    XShmPutImage(display_, window_, gc_, image_, x, y, x, y, width, height, False);
  } else {
    XPutImage(display_, window_, gc_, image_, x, y, x, y, width, height);
  }
  pixelBytes_ += uint64_t{width} * height * static_cast<unsigned>(image_->bits_per_pixel / 8);
}

bool FramePresenter::Present(std::span<const Rect> areas) {
  if (!image_) return true;
  const Rect whole{0, 0, picture_.width, picture_.height};
  const int64_t pixelBytes = image_->bits_per_pixel / 8;
  for (const Rect& requested : areas) {
    const Rect area = Intersect(requested, whole);
    if (IsEmpty(area)) continue;
    // XPutImage's data goes through the socket, so that each band waits for the server to take
    // the one before; shared memory's copies are only queued, and a band waits for them here.
    const bool done = PresentInBands(area, (area.right - area.left) * pixelBytes, [&](Rect band) {
      if (!direct_) Convert(band);
      Put(band);
      if (shared_ && band.bottom < area.bottom) XSync(display_, False);
    });
    if (!done) return false;
  }
  return true;
}

bool FramePresenter::PresentAll() {
  const Rect whole{0, 0, picture_.width, picture_.height};
  return Present({&whole, 1});
}

void FramePresenter::Finish() {
  XSync(display_, False);
}

}  // namespace mirukiwa
