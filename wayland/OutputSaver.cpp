// One surface's saver: its configure, frame callback and buffers, on the core's flock and frame
// step, with the frame enlarged into the buffers in whole blocks of the output's scale.
#include "OutputSaver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Bands.h"
#include "ScaleNearest.h"

namespace mirukiwa {

namespace {

// A window's first size, when the compositor leaves it to the client.
constexpr int32_t WindowWidth = 640;
constexpr int32_t WindowHeight = 480;
// Two buffers take turns; a third only while the compositor holds both.
constexpr size_t MaxBuffers = 3;

const wl_callback_listener frameListener = {
    .done = [](void* data, wl_callback*,
               uint32_t) { static_cast<OutputSaver*>(data)->FrameDone(); },
};

const wp_fractional_scale_v1_listener fractionalScaleListener = {
    .preferred_scale =
        [](void* data, wp_fractional_scale_v1*, uint32_t scale120) {
          static_cast<OutputSaver*>(data)->PreferredScale(scale120);
        },
};

const wl_surface_listener surfaceListener = {
    .enter = [](void* data, wl_surface*,
                wl_output* output) { static_cast<OutputSaver*>(data)->SurfaceEnter(output); },
    .leave = [](void*, wl_surface*, wl_output*) {},
};

// XRGB's unused byte, set in every pixel of a buffer: a compositor or a screenshot tool that
// reads it as alpha then sees the saver opaque.
constexpr uint32_t Opaque = 0xFF000000;

// The part `area` of the frame, enlarged by the block into the buffer, in bands (Bands.h):
// false when an ending signal stopped it before the end.
bool CopyEnlarged(ConstPixelView frame, PixelView buffer, int32_t block, Rect area) {
  area = Intersect(area, {0, 0, frame.width, frame.height});
  if (IsEmpty(area)) return true;
  const int64_t rowBytes = int64_t{area.right - area.left} * block * block * 4;
  return PresentInBands(area, rowBytes, [&](Rect band) {
    const ConstPixelView from(frame.Row(band.top) + band.left, band.right - band.left,
                              band.bottom - band.top, frame.stride);
    const PixelView to{&buffer.At(band.left * block, band.top * block), from.width * block,
                       from.height * block, buffer.stride};
    ScaleNearest(from, to, block, Opaque);
  });
}

// The buffer's pixels past the last whole block of the field, right and below, in `colour`.
void FillPastTheBlocks(PixelView buffer, const BlockLayout& layout, uint32_t colour) {
  const int32_t right = std::min(layout.fieldWidth * layout.block, buffer.width);
  const int32_t bottom = std::min(layout.fieldHeight * layout.block, buffer.height);
  for (int32_t y = 0; y < buffer.height; ++y) {
    uint32_t* row = buffer.Row(y);
    if (y >= bottom) {
      std::fill_n(row, buffer.width, colour);
    } else {
      std::fill(row + right, row + buffer.width, colour);
    }
  }
}

// Whether two lengths in physical pixels are the same but for rounding.
bool NearlyEqual(int32_t a, int32_t b) {
  return std::abs(a - b) <= 1;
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
                         std::function<int32_t(wl_output*)> scaleOf, const RoleMaker& role)
    : globals_(globals),
      output_(output),
      settings_(settings),
      scaleOf_(std::move(scaleOf)),
      flock_(settings_.count, settings_.time) {
  surface_ = wl_compositor_create_surface(globals_.compositor);
  wl_surface_add_listener(surface_, &surfaceListener, this);
  role_ = role(surface_, *this);
  if (output_) scale_ = std::max(scaleOf_(output_), 1);
  if (globals_.viewporter && globals_.fractionalScale) {
    viewport_ = wp_viewporter_get_viewport(globals_.viewporter, surface_);
    fractionalScale_ =
        wp_fractional_scale_manager_v1_get_fractional_scale(globals_.fractionalScale, surface_);
    wp_fractional_scale_v1_add_listener(fractionalScale_, &fractionalScaleListener, this);
  }
  // The first commit carries no buffer: the compositor answers with the first configure.
  wl_surface_commit(surface_);
}

OutputSaver::~OutputSaver() {
  if (frameCallback_) wl_callback_destroy(frameCallback_);
  buffers_.clear();
  if (fractionalScale_) wp_fractional_scale_v1_destroy(fractionalScale_);
  if (viewport_) wp_viewport_destroy(viewport_);
  role_.reset();
  wl_surface_destroy(surface_);
}

void OutputSaver::RoleConfigured(int32_t configuredWidth, int32_t configuredHeight) {
  // 0 leaves the size to the client: on an output, the output's logical size; a window keeps
  // the one it has.
  const bool outputKnown = output_ && outputSize_.width > 0 && outputSize_.height > 0;
  const bool free = configuredWidth <= 0 || configuredHeight <= 0;
  const int32_t width = !free         ? configuredWidth
                        : outputKnown ? outputSize_.width
                        : configured_ ? logicalWidth_
                                      : WindowWidth;
  const int32_t height = !free         ? configuredHeight
                         : outputKnown ? outputSize_.height
                         : configured_ ? logicalHeight_
                                       : WindowHeight;
  // A size the compositor gave is the largest it takes until its next configure.
  boundWidth_ = free ? 0 : configuredWidth;
  boundHeight_ = free ? 0 : configuredHeight;
  if (configured_ && width == logicalWidth_ && height == logicalHeight_) return;
  configured_ = true;
  logicalWidth_ = width;
  logicalHeight_ = height;
  Apply();
}

BlockLayout OutputSaver::Layout() const {
  if (!Fractional()) return WholeScaleLayout(logicalWidth_, logicalHeight_, scale_);
  int32_t width = PhysicalLength(logicalWidth_, scale120_);
  int32_t height = PhysicalLength(logicalHeight_, scale120_);
  // Full screen, the buffer is the output's own pixels, which the rounding of its logical size
  // may miss by one.
  const bool turned = outputDescription_.transform & 1;
  const int32_t modeWidth = turned ? outputDescription_.modeHeight : outputDescription_.modeWidth;
  const int32_t modeHeight = turned ? outputDescription_.modeWidth : outputDescription_.modeHeight;
  if (output_ && NearlyEqual(width, modeWidth) && NearlyEqual(height, modeHeight)) {
    width = modeWidth;
    height = modeHeight;
  }
  return FractionalLayout(width, height, scale120_);
}

void OutputSaver::Apply() {
  const BlockLayout layout = Layout();
  try {
    if (!started_ || layout.fieldWidth != flock_.Width() || layout.fieldHeight != flock_.Height()) {
      layout_ = layout;
      Start(layout.fieldWidth, layout.fieldHeight);
    } else if (layout != layout_ || buffers_.empty()) {
      layout_ = layout;
      MakeBuffers();
      // The picture is the same frame, now in other blocks.
      if (!frameCallback_) Present({});
    }
    failure_.clear();
  } catch (const std::exception& failure) {
    Fail(failure.what());
  }
}

void OutputSaver::Fail(const std::string& reason) {
  // Nothing of this size is kept, so that the next size or scale starts afresh.
  buffers_.clear();
  flock_.Start(1, 1);
  started_ = false;
  const bool said = !failure_.empty();
  failure_ = reason + " (" + std::to_string(layout_.bufferWidth) + "x" +
             std::to_string(layout_.bufferHeight) + " pixels)";
  layout_ = {};
  if (said) return;
  std::fprintf(stderr, "mirukiwa-wayland: %s: %s shows nothing\n", failure_.c_str(),
               output_ ? "this output" : "the window");
}

void OutputSaver::Start(int32_t width, int32_t height) {
  // What the old field had is let go before the new is made, so that the two are never held
  // together.
  buffers_.clear();
  started_ = false;
  flock_.Start(width, height);
  started_ = true;
  MakeBuffers();
  // The black start goes out at once, as a new window's first picture.
  Present({});
}

void OutputSaver::MakeBuffers() {
  // The old ones go first: a scale change never holds two sets at once.
  buffers_.clear();
  // New buffers (of a new size or scale): the next commit damages the whole surface.
  unsentWhole_ = true;
  unsent_.clear();
  for (int i = 0; i < 2; ++i) {
    buffers_.push_back(
        std::make_unique<ShmBuffer>(globals_.shm, layout_.bufferWidth, layout_.bufferHeight));
  }
  // Both wait for the commit that attaches the first buffer of the new size.
  if (Fractional()) {
    wl_surface_set_buffer_scale(surface_, 1);
    wp_viewport_set_destination(viewport_, logicalWidth_, logicalHeight_);
  } else {
    wl_surface_set_buffer_scale(surface_, layout_.block);
    if (viewport_) wp_viewport_set_destination(viewport_, -1, -1);
  }
}

void OutputSaver::SetScale(int32_t scale) {
  scale_ = std::max(scale, 1);
  if (configured_) Apply();
}

void OutputSaver::OutputChanged(const OutputDescription& output) {
  outputDescription_ = output;
  scale_ = std::max(output.scale, 1);
  const LogicalExtent size = LogicalSize(output);
  const bool resized = size.width != outputSize_.width || size.height != outputSize_.height;
  outputSize_ = size;
  if (!configured_) return;
  // The compositor's configure of the new size may come before or after; taken from the output
  // at once, the new scale never meets the old size. But never larger than the last configure
  // acknowledged, which the compositor holds the surface to: a larger size waits for its own
  // configure. A fractional scale's size comes only with the configure.
  if (output_ && !Fractional() && resized && size.width > 0 && size.height > 0) {
    logicalWidth_ = boundWidth_ > 0 ? std::min(size.width, boundWidth_) : size.width;
    logicalHeight_ = boundHeight_ > 0 ? std::min(size.height, boundHeight_) : size.height;
  }
  Apply();
}

void OutputSaver::PreferredScale(uint32_t scale120) {
  scale120_ = static_cast<int32_t>(std::min<uint32_t>(scale120, 120 * 120));
  if (configured_) Apply();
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
  try {
    buffers_.push_back(
        std::make_unique<ShmBuffer>(globals_.shm, layout_.bufferWidth, layout_.bufferHeight));
  } catch (const std::exception&) {
    // No memory for a third: the frame waits for one of the two to come back.
    return nullptr;
  }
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
  const int32_t block = layout_.block;
  // An ending signal stops the copy: the buffer keeps what it misses, and nothing is committed.
  if (buffer->staleWhole) {
    const Rect whole{0, 0, flock_.Width(), flock_.Height()};
    if (!CopyEnlarged(flock_.Picture(), buffer->View(), block, whole)) return;
    // The background changes only with frames that change the whole picture.
    FillPastTheBlocks(buffer->View(), layout_, flock_.Background() | Opaque);
  } else {
    for (const Rect& part : buffer->stale) {
      if (!CopyEnlarged(flock_.Picture(), buffer->View(), block, part)) return;
    }
  }
  buffer->staleWhole = false;
  buffer->stale.clear();

  wl_surface_attach(surface_, buffer->Buffer(), 0, 0);
  buffer->Attached();
  if (unsentWhole_) {
    wl_surface_damage_buffer(surface_, 0, 0, layout_.bufferWidth, layout_.bufferHeight);
  } else {
    for (const Rect& r : unsent_) {
      wl_surface_damage_buffer(surface_, r.left * block, r.top * block, (r.right - r.left) * block,
                               (r.bottom - r.top) * block);
    }
  }
  unsentWhole_ = false;
  unsent_.clear();
  presented_ = true;
  if (!frameCallback_) {
    frameCallback_ = wl_surface_frame(surface_);
    wl_callback_add_listener(frameCallback_, &frameListener, this);
  }
  wl_surface_commit(surface_);
}

void OutputSaver::FrameDone() {
  wl_callback_destroy(frameCallback_);
  frameCallback_ = nullptr;
  // Said once the compositor has shown the held frame; the scale is the block of the field's
  // pixels.
  flock_.ReportHeld("scale " + std::to_string(layout_.block));
}

}  // namespace mirukiwa
