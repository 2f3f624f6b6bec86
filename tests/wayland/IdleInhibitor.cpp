// A client that holds an idle inhibitor, as a video player does while it plays: a plain window
// (the compositor applies an inhibitor only while its surface can be seen) with a
// zwp_idle_inhibit_manager_v1 inhibitor on its surface. It says "inhibiting" on stdout once the
// window is shown, and holds on until it is ended.
//
//   wayland_idle_inhibitor
#include <wayland-client.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ShmBuffer.h"
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

struct State {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  zwp_idle_inhibit_manager_v1* inhibitManager = nullptr;
  wl_surface* surface = nullptr;
  int32_t width = 200;
  int32_t height = 150;
  bool configured = false;
  std::unique_ptr<mirukiwa::ShmBuffer> buffer;
};

const wl_registry_listener registryListener = {
    .global =
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
          auto* state = static_cast<State*>(data);
          const auto is = [interface](const wl_interface& wanted) {
            return std::strcmp(interface, wanted.name) == 0;
          };
          if (is(wl_compositor_interface)) {
            state->compositor = static_cast<wl_compositor*>(
                wl_registry_bind(registry, name, &wl_compositor_interface, 4));
          } else if (is(wl_shm_interface)) {
            state->shm =
                static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
          } else if (is(xdg_wm_base_interface)) {
            state->wmBase = static_cast<xdg_wm_base*>(
                wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
          } else if (is(zwp_idle_inhibit_manager_v1_interface)) {
            state->inhibitManager = static_cast<zwp_idle_inhibit_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
          }
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

const xdg_wm_base_listener wmBaseListener = {
    .ping = [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const xdg_toplevel_listener toplevelListener = {
    .configure =
        [](void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
          auto* state = static_cast<State*>(data);
          if (width > 0 && height > 0) {
            state->width = width;
            state->height = height;
          }
        },
    .close = [](void*, xdg_toplevel*) {},
    .configure_bounds = [](void*, xdg_toplevel*, int32_t, int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

// A grey picture of the configured size, for every configure.
void Draw(State& state) {
  state.buffer = std::make_unique<mirukiwa::ShmBuffer>(state.shm, state.width, state.height);
  const mirukiwa::PixelView view = state.buffer->View();
  std::fill(view.pixels, view.pixels + static_cast<size_t>(view.stride) * view.height, 0xFF808080u);
  wl_surface_attach(state.surface, state.buffer->Buffer(), 0, 0);
  wl_surface_damage_buffer(state.surface, 0, 0, state.width, state.height);
  wl_surface_commit(state.surface);
}

const xdg_surface_listener xdgSurfaceListener = {
    .configure =
        [](void* data, xdg_surface* surface, uint32_t serial) {
          auto* state = static_cast<State*>(data);
          xdg_surface_ack_configure(surface, serial);
          Draw(*state);
          if (!state->configured) {
            state->configured = true;
            std::printf("inhibiting\n");
            std::fflush(stdout);
          }
        },
};

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "wayland_idle_inhibitor: no Wayland display\n");
    return 1;
  }
  State state;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registryListener, &state);
  wl_display_roundtrip(display);
  if (!state.compositor || !state.shm || !state.wmBase || !state.inhibitManager) {
    std::fprintf(stderr, "wayland_idle_inhibitor: the compositor lacks a global it needs\n");
    return 1;
  }
  xdg_wm_base_add_listener(state.wmBase, &wmBaseListener, nullptr);
  state.surface = wl_compositor_create_surface(state.compositor);
  zwp_idle_inhibit_manager_v1_create_inhibitor(state.inhibitManager, state.surface);
  xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(state.wmBase, state.surface);
  xdg_surface_add_listener(xdgSurface, &xdgSurfaceListener, &state);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
  xdg_toplevel_add_listener(toplevel, &toplevelListener, &state);
  xdg_toplevel_set_app_id(toplevel, "idle-inhibitor");
  wl_surface_commit(state.surface);
  while (wl_display_dispatch(display) >= 0) {
  }
  return 0;
}
