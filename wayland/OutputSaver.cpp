// One surface's saver: its configure, frame callback and buffers, on the core's flock and frame
// step, with the frame enlarged into the buffers by the output's scale.
#include "OutputSaver.h"

#include <algorithm>
#include <cstdio>

#include "ScaleNearest.h"

namespace mirukiwa {

namespace {

// A window's first size, when the compositor leaves it to the client.
constexpr int32_t WindowWidth = 640;
constexpr int32_t WindowHeight = 480;
// Two buffers take turns; a third only while the compositor holds both.
constexpr size_t MaxBuffers = 3;

const xdg_surface_listener xdgSurfaceListener = {
    .configure = [](void* data, xdg_surface*,
                    uint32_t serial) { static_cast<OutputSaver*>(data)->SurfaceConfigure(serial); },
};

const xdg_toplevel_listener toplevelListener = {
    .configure =
        [](void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
          static_cast<OutputSaver*>(data)->ToplevelConfigure(width, height);
        },
    .close = [](void* data, xdg_toplevel*) { static_cast<OutputSaver*>(data)->ToplevelClose(); },
    .configure_bounds = [](void*, xdg_toplevel*, int32_t, int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

const wl_callback_listener frameListener = {
    .done = [](void* data, wl_callback*,
               uint32_t) { static_cast<OutputSaver*>(data)->FrameDone(); },
};

const wl_surface_listener surfaceListener = {
    .enter = [](void* data, wl_surface*,
                wl_output* output) { static_cast<OutputSaver*>(data)->SurfaceEnter(output); },
    .leave = [](void*, wl_surface*, wl_output*) {},
};

// The part `area` of the frame, enlarged by the scale into the buffer.
void CopyEnlarged(ConstPixelView frame, PixelView buffer, int32_t scale, Rect area) {
  area = Intersect(area, {0, 0, frame.width, frame.height});
  if (IsEmpty(area)) return;
  const ConstPixelView from(frame.Row(area.top) + area.left, area.right - area.left,
                            area.bottom - area.top, frame.stride);
  const PixelView to{&buffer.At(area.left * scale, area.top * scale), from.width * scale,
                     from.height * scale, buffer.stride};
  ScaleNearest(from, to, scale);
}

}  // namespace

LogicalExtent LogicalSize(const OutputDescription& output) {
  const int32_t scale = std::max(output.scale, 1);
  // The odd transforms turn the output by a quarter.
  const bool turned = output.transform & 1;
  const int32_t width = turned ? output.modeHeight : output.modeWidth;
  const int32_t height = turned ? output.modeWidth : output.modeHeight;
  if (width <= 0 || height <= 0) return {};
  return {std::max(width / scale, 1), std::max(height / scale, 1)};
}

OutputSaver::OutputSaver(const ClientGlobals& globals, wl_output* output,
                         const SurfaceSettings& settings,
                         std::function<int32_t(wl_output*)> scaleOf)
    : globals_(globals),
      output_(output),
      settings_(settings),
      scaleOf_(std::move(scaleOf)),
      flock_(settings_.count, settings_.time) {
  surface_ = wl_compositor_create_surface(globals_.compositor);
  wl_surface_add_listener(surface_, &surfaceListener, this);
  xdgSurface_ = xdg_wm_base_get_xdg_surface(globals_.wmBase, surface_);
  xdg_surface_add_listener(xdgSurface_, &xdgSurfaceListener, this);
  toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
  xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
  xdg_toplevel_set_title(toplevel_, "Mirukiwa");
  xdg_toplevel_set_app_id(toplevel_, "mirukiwa-wayland");
  if (output_) xdg_toplevel_set_fullscreen(toplevel_, output_);
  if (output_) scale_ = std::max(scaleOf_(output_), 1);
  // The first commit carries no buffer: the compositor answers with the first configure.
  wl_surface_commit(surface_);
}

OutputSaver::~OutputSaver() {
  if (frameCallback_) wl_callback_destroy(frameCallback_);
  buffers_.clear();
  xdg_toplevel_destroy(toplevel_);
  xdg_surface_destroy(xdgSurface_);
  wl_surface_destroy(surface_);
}

void OutputSaver::ToplevelConfigure(int32_t width, int32_t height) {
  pendingWidth_ = width;
  pendingHeight_ = height;
}

void OutputSaver::SurfaceConfigure(uint32_t serial) {
  xdg_surface_ack_configure(xdgSurface_, serial);
  // 0 leaves the size to the client: full screen, the output's logical size; a window keeps
  // the one it has.
  const bool outputKnown = output_ && outputSize_.width > 0 && outputSize_.height > 0;
  const bool free = pendingWidth_ <= 0 || pendingHeight_ <= 0;
  const int32_t width = !free         ? pendingWidth_
                        : outputKnown ? outputSize_.width
                        : configured_ ? flock_.Width()
                                      : WindowWidth;
  const int32_t height = !free         ? pendingHeight_
                         : outputKnown ? outputSize_.height
                         : configured_ ? flock_.Height()
                                       : WindowHeight;
  if (configured_ && width == flock_.Width() && height == flock_.Height()) return;
  configured_ = true;
  Reconfigure(width, height, scale_);
}

void OutputSaver::Reconfigure(int32_t width, int32_t height, int32_t scale) {
  try {
    if (width != flock_.Width() || height != flock_.Height()) {
      scale_ = scale;
      Start(width, height);
    } else if (scale != scale_) {
      scale_ = scale;
      MakeBuffers();
      // The picture is the same frame, now in bigger blocks.
      if (!frameCallback_) Present({});
    }
  } catch (const std::exception& failure) {
    failure_ = failure.what();
  }
}

void OutputSaver::Start(int32_t width, int32_t height) {
  flock_.Start(width, height);
  MakeBuffers();
  // The black start goes out at once, as a new window's first picture.
  Present({});
}

void OutputSaver::MakeBuffers() {
  buffers_.clear();
  // New buffers (of a new size or scale): the next commit damages the whole surface.
  unsentWhole_ = true;
  unsent_.clear();
  for (int i = 0; i < 2; ++i) {
    buffers_.push_back(std::make_unique<ShmBuffer>(globals_.shm, flock_.Width() * scale_,
                                                   flock_.Height() * scale_));
  }
}

void OutputSaver::SetScale(int32_t scale) {
  scale = std::max(scale, 1);
  if (!configured_) {
    scale_ = scale;
    return;
  }
  Reconfigure(flock_.Width(), flock_.Height(), scale);
}

void OutputSaver::SurfaceEnter(wl_output* output) {
  // A window takes the scale of the output it shows on.
  if (!output_) SetScale(scaleOf_(output));
}

ShmBuffer* OutputSaver::FreeBuffer() {
  for (const auto& buffer : buffers_) {
    if (!buffer->Busy()) return buffer.get();
  }
  if (buffers_.size() >= MaxBuffers) return nullptr;
  buffers_.push_back(
      std::make_unique<ShmBuffer>(globals_.shm, flock_.Width() * scale_, flock_.Height() * scale_));
  return buffers_.back().get();
}

void OutputSaver::Tick() {
  // The compositor has not shown the last frame yet (or the output is off, or the surface
  // hidden): this tick draws nothing here.
  if (!Ready()) return;
  if (settings_.bench == SurfaceSettings::Bench::Still) {
    // The benchmark's floor: the same commits on the same timer, with nothing in them.
    frameCallback_ = wl_surface_frame(surface_);
    wl_callback_add_listener(frameCallback_, &frameListener, this);
    wl_surface_commit(surface_);
    return;
  }
  if (settings_.bench == SurfaceSettings::Bench::Whole) flock_.ForgetPicture();
  Present(flock_.Step());
}

void OutputSaver::Present(const FrameDamage& damage) {
  for (const auto& each : buffers_) each->Missed(damage.rects.data(), damage.count, damage.whole);
  if (damage.whole) {
    unsentWhole_ = true;
    unsent_.clear();
  } else if (!unsentWhole_) {
    unsent_.insert(unsent_.end(), damage.rects.begin(), damage.rects.begin() + damage.count);
    // Frames that waited long for a buffer: past this many parts, the whole surface.
    if (unsent_.size() > MaxStaleParts) {
      unsentWhole_ = true;
      unsent_.clear();
    }
  }
  // Every buffer is with the compositor: the frame waits in the picture, and the buffers and
  // the surface's damage remember what it changed, until a buffer comes back.
  ShmBuffer* buffer = FreeBuffer();
  if (!buffer) return;
  const int32_t width = flock_.Width();
  const int32_t height = flock_.Height();
  if (buffer->staleWhole) {
    CopyEnlarged(flock_.Picture(), buffer->View(), scale_, {0, 0, width, height});
  } else {
    for (const Rect& part : buffer->stale)
      CopyEnlarged(flock_.Picture(), buffer->View(), scale_, part);
  }
  buffer->staleWhole = false;
  buffer->stale.clear();

  wl_surface_set_buffer_scale(surface_, scale_);
  wl_surface_attach(surface_, buffer->Buffer(), 0, 0);
  buffer->Attached();
  if (unsentWhole_) {
    wl_surface_damage_buffer(surface_, 0, 0, width * scale_, height * scale_);
  } else {
    for (const Rect& r : unsent_) {
      wl_surface_damage_buffer(surface_, r.left * scale_, r.top * scale_,
                               (r.right - r.left) * scale_, (r.bottom - r.top) * scale_);
    }
  }
  unsentWhole_ = false;
  unsent_.clear();
  if (!frameCallback_) {
    frameCallback_ = wl_surface_frame(surface_);
    wl_callback_add_listener(frameCallback_, &frameListener, this);
  }
  wl_surface_commit(surface_);
}

void OutputSaver::FrameDone() {
  wl_callback_destroy(frameCallback_);
  frameCallback_ = nullptr;
  // Said once the compositor has shown the held frame.
  flock_.ReportHeld("scale " + std::to_string(scale_));
}

}  // namespace mirukiwa
