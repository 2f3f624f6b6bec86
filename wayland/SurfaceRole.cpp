// The two roles a saver's surface can have: the layer shell's overlay layer and the xdg
// toplevel. Each forwards its compositor's configure and close to the RoleListener.
#include "SurfaceRole.h"

namespace mirukiwa {

namespace {

constexpr char Namespace[] = "mirukiwa";

class OverlayRole final : public SurfaceRole {
 public:
  OverlayRole(zwlr_layer_shell_v1* shell, wl_surface* surface, wl_output* output,
              RoleListener& listener)
      : listener_(listener) {
    layer_ = zwlr_layer_shell_v1_get_layer_surface(shell, surface, output,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, Namespace);
    zwlr_layer_surface_v1_add_listener(layer_, &layerListener, this);
    // Size 0 on both sides: the four anchors make it the output's size.
    zwlr_layer_surface_v1_set_size(layer_, 0, 0);
    zwlr_layer_surface_v1_set_anchor(
        layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // -1: over the panels' room too, and nothing else moves for it.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
  }
  ~OverlayRole() override { zwlr_layer_surface_v1_destroy(layer_); }
  OverlayRole(const OverlayRole&) = delete;
  OverlayRole& operator=(const OverlayRole&) = delete;

  void Configure(uint32_t serial, uint32_t width, uint32_t height) {
    zwlr_layer_surface_v1_ack_configure(layer_, serial);
    listener_.RoleConfigured(static_cast<int32_t>(width), static_cast<int32_t>(height));
  }
  void Closed() { listener_.RoleGone(); }

 private:
  static const zwlr_layer_surface_v1_listener layerListener;
  RoleListener& listener_;
  zwlr_layer_surface_v1* layer_ = nullptr;
};

const zwlr_layer_surface_v1_listener OverlayRole::layerListener = {
    .configure =
        [](void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height) {
          static_cast<OverlayRole*>(data)->Configure(serial, width, height);
        },
    .closed = [](void* data, zwlr_layer_surface_v1*) { static_cast<OverlayRole*>(data)->Closed(); },
};

class ToplevelRole final : public SurfaceRole {
 public:
  ToplevelRole(xdg_wm_base* wmBase, wl_surface* surface, wl_output* output, RoleListener& listener)
      : listener_(listener) {
    xdgSurface_ = xdg_wm_base_get_xdg_surface(wmBase, surface);
    xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
    xdg_toplevel_set_title(toplevel_, "Mirukiwa");
    xdg_toplevel_set_app_id(toplevel_, "mirukiwa-wayland");
    if (output) xdg_toplevel_set_fullscreen(toplevel_, output);
  }
  ~ToplevelRole() override {
    xdg_toplevel_destroy(toplevel_);
    xdg_surface_destroy(xdgSurface_);
  }
  ToplevelRole(const ToplevelRole&) = delete;
  ToplevelRole& operator=(const ToplevelRole&) = delete;

  // The toplevel's size comes first, and holds once its surface's configure has come.
  void ToplevelConfigure(int32_t width, int32_t height) {
    pendingWidth_ = width;
    pendingHeight_ = height;
  }
  void SurfaceConfigure(uint32_t serial) {
    xdg_surface_ack_configure(xdgSurface_, serial);
    listener_.RoleConfigured(pendingWidth_, pendingHeight_);
  }
  void Close() { listener_.RoleCloseAsked(); }

 private:
  static const xdg_surface_listener surfaceListener;
  static const xdg_toplevel_listener toplevelListener;
  RoleListener& listener_;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  int32_t pendingWidth_ = 0;
  int32_t pendingHeight_ = 0;
};

const xdg_surface_listener ToplevelRole::surfaceListener = {
    .configure =
        [](void* data, xdg_surface*, uint32_t serial) {
          static_cast<ToplevelRole*>(data)->SurfaceConfigure(serial);
        },
};

const xdg_toplevel_listener ToplevelRole::toplevelListener = {
    .configure =
        [](void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
          static_cast<ToplevelRole*>(data)->ToplevelConfigure(width, height);
        },
    .close = [](void* data, xdg_toplevel*) { static_cast<ToplevelRole*>(data)->Close(); },
    .configure_bounds = [](void*, xdg_toplevel*, int32_t, int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

}  // namespace

std::unique_ptr<SurfaceRole> MakeOverlayRole(zwlr_layer_shell_v1* shell, wl_surface* surface,
                                             wl_output* output, RoleListener& listener) {
  return std::make_unique<OverlayRole>(shell, surface, output, listener);
}

std::unique_ptr<SurfaceRole> MakeToplevelRole(xdg_wm_base* wmBase, wl_surface* surface,
                                              wl_output* output, RoleListener& listener) {
  return std::make_unique<ToplevelRole>(wmBase, surface, output, listener);
}

}  // namespace mirukiwa
