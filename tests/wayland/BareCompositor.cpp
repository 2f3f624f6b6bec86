// A Wayland server that offers only some of what the client needs, for the tests of how the
// client starts and ends on such a compositor: it listens on SOCKET in $XDG_RUNTIME_DIR, offers
// wl_compositor 4, wl_shm and xdg_wm_base as asked, has no output (so that a client that has
// everything it needs only waits), and runs until SIGTERM.
//
//   wayland_bare_compositor SOCKET [compositor] [shm] [xdg-shell]
#include <signal.h>
#include <wayland-server-core.h>
#include <wayland-server-protocol.h>

#include <cstdio>
#include <string_view>

#include "xdg-shell-server-protocol.h"

namespace {

int Stop(int, void* display) {
  wl_display_terminate(static_cast<wl_display*>(display));
  return 0;
}

// The client may bind it; it sends no request before it ends.
void BindCompositor(wl_client* client, void*, uint32_t version, uint32_t id) {
  wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
}

// With no output, the client makes no surface: of xdg_wm_base it only destroys its own.
const struct xdg_wm_base_interface wmBase = {
    .destroy = [](wl_client*, wl_resource* resource) { wl_resource_destroy(resource); },
    .create_positioner = [](wl_client*, wl_resource*, uint32_t) {},
    .get_xdg_surface = [](wl_client*, wl_resource*, uint32_t, wl_resource*) {},
    .pong = [](wl_client*, wl_resource*, uint32_t) {},
};

void BindWmBase(wl_client* client, void*, uint32_t version, uint32_t id) {
  wl_resource* resource =
      wl_resource_create(client, &xdg_wm_base_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(resource, &wmBase, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SOCKET [compositor] [shm] [xdg-shell]\n", argv[0]);
    return 2;
  }
  wl_display* display = wl_display_create();
  if (!display || wl_display_add_socket(display, argv[1]) != 0) {
    std::fprintf(stderr, "%s: cannot listen on %s\n", argv[0], argv[1]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const std::string_view offer = argv[i];
    if (offer == "compositor") {
      wl_global_create(display, &wl_compositor_interface, 4, nullptr, BindCompositor);
    } else if (offer == "shm") {
      wl_display_init_shm(display);
    } else if (offer == "xdg-shell") {
      wl_global_create(display, &xdg_wm_base_interface, 1, nullptr, BindWmBase);
    }
  }
  wl_event_loop* loop = wl_display_get_event_loop(display);
  wl_event_source* term = wl_event_loop_add_signal(loop, SIGTERM, Stop, display);
  std::puts("ready");
  std::fflush(stdout);
  wl_display_run(display);
  wl_event_source_remove(term);
  wl_display_destroy(display);
  return 0;
}
