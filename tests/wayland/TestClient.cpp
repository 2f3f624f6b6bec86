// A small Wayland client for the tests on sway, in one of two parts:
//   notice W H LAYER [exclusive]: a W x H surface of solid red on the layer (top or overlay),
//     in the top right corner and without the keyboard, as a notification daemon shows one, or
//     holding the keyboard as a locker's would; it says "shown" once the compositor has shown
//     it, and stays until it is ended;
//   pointer: a virtual pointer on the seat, which it moves as its standard input says, one
//     command a line, answering each with "ok" once the compositor has taken it:
//       to X Y W H    to X, Y of an area W x H spread over all outputs
//       by DX DY      by DX, DY pixels
//     It unplugs the pointer at the end of its input.
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "ShmBuffer.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

using mirukiwa::ShmBuffer;

struct Globals {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  zwlr_layer_shell_v1* layerShell = nullptr;
  zwlr_virtual_pointer_manager_v1* pointers = nullptr;
};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto& globals = *static_cast<Globals*>(data);
  const std::string_view is(interface);
  if (is == wl_compositor_interface.name) {
    globals.compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (is == wl_shm_interface.name) {
    globals.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (is == wl_seat_interface.name && !globals.seat) {
    globals.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (is == zwlr_layer_shell_v1_interface.name) {
    globals.layerShell = static_cast<zwlr_layer_shell_v1*>(
        wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
  } else if (is == zwlr_virtual_pointer_manager_v1_interface.name) {
    globals.pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}

const wl_registry_listener registryListener = {
    .global = Global,
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

struct Notice {
  ShmBuffer* buffer = nullptr;
  wl_surface* surface = nullptr;
  bool configured = false;
};

const zwlr_layer_surface_v1_listener noticeListener = {
    .configure =
        [](void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t, uint32_t) {
          auto& notice = *static_cast<Notice*>(data);
          zwlr_layer_surface_v1_ack_configure(layer, serial);
          wl_surface_attach(notice.surface, notice.buffer->Buffer(), 0, 0);
          wl_surface_damage_buffer(notice.surface, 0, 0, INT32_MAX, INT32_MAX);
          wl_surface_commit(notice.surface);
          notice.configured = true;
        },
    .closed = [](void*, zwlr_layer_surface_v1*) {},
};

int ShowNotice(wl_display* display, const Globals& globals, int32_t width, int32_t height,
               std::string_view onLayer, bool exclusive) {
  if (!globals.layerShell) {
    std::fprintf(stderr, "no layer shell\n");
    return 1;
  }
  ShmBuffer buffer(globals.shm, width, height);
  const mirukiwa::PixelView view = buffer.View();
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) view.At(x, y) = 0xFFFF0000;
  }
  Notice notice{&buffer, wl_compositor_create_surface(globals.compositor)};
  zwlr_layer_surface_v1* layer = zwlr_layer_shell_v1_get_layer_surface(
      globals.layerShell, notice.surface, nullptr,
      onLayer == "top" ? ZWLR_LAYER_SHELL_V1_LAYER_TOP : ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
      "notifications");
  zwlr_layer_surface_v1_add_listener(layer, &noticeListener, &notice);
  zwlr_layer_surface_v1_set_size(layer, width, height);
  if (exclusive) {
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
  }
  zwlr_layer_surface_v1_set_anchor(
      layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  wl_surface_commit(notice.surface);
  while (!notice.configured) {
    if (wl_display_dispatch(display) < 0) return 1;
  }
  wl_display_roundtrip(display);
  std::printf("shown\n");
  std::fflush(stdout);
  while (wl_display_dispatch(display) >= 0) {
  }
  return 0;
}

int MovePointer(wl_display* display, const Globals& globals) {
  if (!globals.pointers) {
    std::fprintf(stderr, "no virtual pointer\n");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointers, globals.seat);
  wl_display_roundtrip(display);
  uint32_t time = 0;
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    time += 10;
    if (command == "to") {
      uint32_t x = 0, y = 0, width = 0, height = 0;
      words >> x >> y >> width >> height;
      zwlr_virtual_pointer_v1_motion_absolute(pointer, time, x, y, width, height);
    } else if (command == "by") {
      double dx = 0, dy = 0;
      words >> dx >> dy;
      zwlr_virtual_pointer_v1_motion(pointer, time, wl_fixed_from_double(dx),
                                     wl_fixed_from_double(dy));
    } else {
      std::fprintf(stderr, "unknown command: %s\n", line.c_str());
      return 2;
    }
    zwlr_virtual_pointer_v1_frame(pointer);
    if (wl_display_roundtrip(display) < 0) return 1;
    std::printf("ok\n");
    std::fflush(stdout);
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_roundtrip(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view part = argc > 1 ? argv[1] : "";
  if (!(part == "notice" && (argc == 5 || argc == 6)) && part != "pointer") {
    std::fprintf(stderr, "usage: %s notice W H top|overlay [exclusive] | pointer\n", argv[0]);
    return 2;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "no compositor\n");
    return 1;
  }
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registryListener, &globals);
  wl_display_roundtrip(display);
  const int code = part == "notice"
                       ? ShowNotice(display, globals, std::stoi(argv[2]), std::stoi(argv[3]),
                                    argv[4], argc == 6 && std::string_view(argv[5]) == "exclusive")
                       : MovePointer(display, globals);
  wl_display_disconnect(display);
  return code;
}
