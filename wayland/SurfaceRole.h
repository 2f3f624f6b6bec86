// What a saver's surface is to the compositor: a layer surface on the overlay layer of its
// output where the compositor offers the layer shell, a full-screen xdg toplevel where not, or
// (for trying it out) a plain window. The saver on the surface (OutputSaver) hears only the
// sizes the role is given and whether it is to go; it never asks which role it has.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace mirukiwa {

// What a role tells the saver on its surface.
class RoleListener {
 public:
  // The compositor's size for the surface, already acknowledged; 0 leaves that side to the
  // client. The next commit is to carry a buffer of the size the client then chose.
  virtual void RoleConfigured(int32_t width, int32_t height) = 0;
  // Someone asked the surface to close (a window's close button): the saver ends.
  virtual void RoleCloseAsked() = 0;
  // The compositor will not show the surface again (its output went): this surface goes, as
  // when its output goes, and the saver goes on elsewhere.
  virtual void RoleGone() = 0;

 protected:
  ~RoleListener() = default;
};

// Owns the role's objects; destroyed before its surface.
class SurfaceRole {
 public:
  virtual ~SurfaceRole() = default;
};

// Makes the role of a new surface, before its first commit.
using RoleMaker = std::function<std::unique_ptr<SurfaceRole>(wl_surface*, RoleListener&)>;

// The overlay layer of `output`, all of it: anchored to every edge, moving nothing aside, and
// taking every key while it is shown.
std::unique_ptr<SurfaceRole> MakeOverlayRole(zwlr_layer_shell_v1* shell, wl_surface* surface,
                                             wl_output* output, RoleListener& listener);
// An xdg toplevel: full screen on `output`, or a resizable window titled "Mirukiwa" when
// `output` is null.
std::unique_ptr<SurfaceRole> MakeToplevelRole(xdg_wm_base* wmBase, wl_surface* surface,
                                              wl_output* output, RoleListener& listener);

}  // namespace mirukiwa
