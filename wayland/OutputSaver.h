// The saver on one surface: all of one output, or a window of its own. It owns the surface
// with its role (SurfaceRole.h: the overlay layer or an xdg toplevel), the frame picture at the
// field's size, the buffers the picture is enlarged into in whole blocks at the output's scale
// (BlockLayout.h), and its own flock, as XScreenSaver runs one copy of a hack per screen. A frame
// is composed only when the compositor has asked for one (its frame callback came back): while the
// output is off or the surface hidden, nothing is drawn there.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BlockLayout.h"
#include "FrameStep.h"
#include "FrameTime.h"
#include "ShmBuffer.h"
#include "SurfaceFlock.h"
#include "SurfaceRole.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"

namespace mirukiwa {

// What every surface of the client is made with.
struct SurfaceSettings {
  int32_t count = 2;
  HackTime time = DayTime();
  // Every frame damages and enlarges the whole surface (for the benchmark's naive client), or
  // no frame changes anything (its floor: the same commits on the same timer).
  enum class Bench { None, Whole, Still } bench = Bench::None;
};

// What an output tells of itself that gives its logical size: its current mode in its own
// pixels, the transform that may turn it, and the scale.
struct OutputDescription {
  int32_t modeWidth = 0;
  int32_t modeHeight = 0;
  int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
  int32_t scale = 1;
};
struct LogicalExtent {
  int32_t width = 0;
  int32_t height = 0;
};
// The output's size in logical pixels (the mode turned and divided by the scale), 0 x 0 while
// no mode is known.
LogicalExtent LogicalSize(const OutputDescription& output);

struct ClientGlobals {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  // Both or neither are used: a fractional scale is shown through a viewport.
  wp_viewporter* viewporter = nullptr;
  wp_fractional_scale_manager_v1* fractionalScale = nullptr;
  // Only where the compositor offers the layer shell.
  zwlr_layer_shell_v1* layerShell = nullptr;
};

class OutputSaver final : RoleListener {
 public:
  // All of `output` in the role that `role` gives the surface, or (output null) a window.
  // `scaleOf` tells the scale of an output the window entered.
  OutputSaver(const ClientGlobals& globals, wl_output* output, const SurfaceSettings& settings,
              std::function<int32_t(wl_output*)> scaleOf, const RoleMaker& role);
  ~OutputSaver();
  OutputSaver(const OutputSaver&) = delete;
  OutputSaver& operator=(const OutputSaver&) = delete;

  wl_surface* Surface() const { return surface_; }
  // The compositor asked the surface to close (the window's close button).
  bool CloseRequested() const { return closeRequested_; }
  // The compositor will not show the surface again: this saver is to go.
  bool Gone() const { return gone_; }
  // Since the first buffer was committed: the compositor has had a picture to show.
  bool Presented() const { return presented_; }
  // Why the saver cannot show anything here (its buffers cannot be made: too large, no memory),
  // or empty. Said once on stderr when it happens; the surface then draws nothing until a new
  // size or scale gives buffers that can be made. Kept rather than thrown: the events that get
  // there come through libwayland's C code.
  const std::string& Failure() const { return failure_; }

  // Whether the compositor can show a frame now: configured with buffers, and the last one's
  // frame callback has come.
  bool Ready() const { return configured_ && failure_.empty() && !frameCallback_ && !Holding(); }
  // One tick of the frame timer: the next frame, when the compositor can show one.
  void Tick();
  // The window entered an output of this scale: buffers of the new scale, the same flock.
  void SetScale(int32_t scale);
  // The output has described itself anew (its done came): its mode, transform and scale are
  // applied together, so that no buffer is made of a half-described output. Full screen, a new
  // logical size of the output is the surface's new size.
  void OutputChanged(const OutputDescription& output);

  // For the listeners.
  void RoleConfigured(int32_t width, int32_t height) override;
  void RoleCloseAsked() override { closeRequested_ = true; }
  void RoleGone() override { gone_ = true; }
  void FrameDone();
  void SurfaceEnter(wl_output* output);
  void PreferredScale(uint32_t scale120);

 private:
  bool Fractional() const { return viewport_ && scale120_ > 0; }
  // The buffer, block and field for the surface's size and scale as they are now.
  BlockLayout Layout() const;
  // Brings the field and the buffers to Layout(): a new field starts afresh, a new block or
  // buffer size alone keeps the flock.
  void Apply();
  void Fail(const std::string& reason);
  // A new field: a black picture, a fresh flock in it, buffers of the layout's size.
  void Start(int32_t width, int32_t height);
  void MakeBuffers();
  bool Holding() const { return flock_.Holding(); }
  void Present(const FrameDamage& damage);
  ShmBuffer* FreeBuffer();

  ClientGlobals globals_;
  wl_output* output_;
  SurfaceSettings settings_;
  std::function<int32_t(wl_output*)> scaleOf_;
  wl_surface* surface_ = nullptr;
  std::unique_ptr<SurfaceRole> role_;
  wp_viewport* viewport_ = nullptr;
  wp_fractional_scale_v1* fractionalScale_ = nullptr;
  wl_callback* frameCallback_ = nullptr;

  bool configured_ = false;
  bool closeRequested_ = false;
  bool gone_ = false;
  bool presented_ = false;
  std::string failure_;
  // The surface's size as configured, in logical pixels.
  int32_t logicalWidth_ = 0;
  int32_t logicalHeight_ = 0;
  // The last configure's size, the largest the compositor takes (0: the client's choice).
  int32_t boundWidth_ = 0;
  int32_t boundHeight_ = 0;
  int32_t scale_ = 1;     // the whole-number scale of its output
  int32_t scale120_ = 0;  // the compositor's preferred fractional scale, 0 before it has said
  OutputDescription outputDescription_;
  LogicalExtent outputSize_;  // for a configure that leaves the full-screen size to the client
  BlockLayout layout_;

  // The flock on the frame picture, at the field's size; not started while no buffers of its
  // layout could be made.
  SurfaceFlock flock_;
  bool started_ = false;
  std::vector<std::unique_ptr<ShmBuffer>> buffers_;
  // What the frames changed since the last commit, for its damage.
  bool unsentWhole_ = true;
  std::vector<Rect> unsent_;
};

}  // namespace mirukiwa
