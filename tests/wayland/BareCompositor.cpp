// A Wayland server that offers only some of what the client needs, for the tests of how the
// client starts and ends on such a compositor: it listens on SOCKET in $XDG_RUNTIME_DIR, offers
// wl_compositor 4, wl_shm and xdg_wm_base as asked, has no output (so that a client that has
// everything it needs only waits), and runs until SIGTERM.
//
// With `seat` and `idle` it offers a seat (with no keyboard or pointer) and
// ext_idle_notifier_v1, for a seat that goes and comes, which no compositor of the test rigs
// does: SIGUSR1 removes the seat and adds a new one, SIGUSR2 tells every idle notification on the
// seat there now that it is idle. It prints "notification on seat N" for each notification a
// client asks for, N counting the seats from 1.
//
//   wayland_bare_compositor SOCKET [compositor] [shm] [xdg-shell] [seat] [idle]
#include <signal.h>
#include <wayland-server-core.h>
#include <wayland-server-protocol.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "ext-idle-notify-v1-server-protocol.h"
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

// The seat there now, counted from 1, and the notifications asked for with their seat's number.
struct Seats {
  wl_display* display = nullptr;
  wl_global* global = nullptr;
  int number = 0;
  struct Notification {
    wl_resource* resource;
    int seat;
  };
  std::vector<Notification> notifications;
};
Seats seats;

const struct wl_seat_interface seatRequests = {
    .get_pointer = [](wl_client*, wl_resource*, uint32_t) {},
    .get_keyboard = [](wl_client*, wl_resource*, uint32_t) {},
    .get_touch = [](wl_client*, wl_resource*, uint32_t) {},
    .release = [](wl_client*, wl_resource* resource) { wl_resource_destroy(resource); },
};

void BindSeat(wl_client* client, void* data, uint32_t version, uint32_t id) {
  wl_resource* resource =
      wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
  // Its number, for the notifications made on it.
  wl_resource_set_implementation(resource, &seatRequests, data, nullptr);
  wl_seat_send_capabilities(resource, 0);
}

void AddSeat() {
  ++seats.number;
  // The number rides in the pointer the bindings get.
  seats.global =
      wl_global_create(seats.display, &wl_seat_interface, 5,
                       reinterpret_cast<void*>(static_cast<intptr_t>(seats.number)), BindSeat);
}

int ReplaceSeat(int, void*) {
  // Removed from the clients' registries at once; the global itself is destroyed a little later,
  // once they have had the time to stop binding it.
  wl_global_remove(seats.global);
  wl_global* old = seats.global;
  wl_event_source* later = wl_event_loop_add_timer(
      wl_display_get_event_loop(seats.display),
      [](void* global) {
        wl_global_destroy(static_cast<wl_global*>(global));
        return 0;
      },
      old);
  wl_event_source_timer_update(later, 500);
  AddSeat();
  return 0;
}

int TellIdle(int, void*) {
  for (const Seats::Notification& each : seats.notifications) {
    if (each.seat == seats.number) ext_idle_notification_v1_send_idled(each.resource);
  }
  return 0;
}

const struct ext_idle_notification_v1_interface notificationRequests = {
    .destroy = [](wl_client*, wl_resource* resource) { wl_resource_destroy(resource); },
};

const struct ext_idle_notifier_v1_interface notifierRequests = {
    .destroy = [](wl_client*, wl_resource* resource) { wl_resource_destroy(resource); },
    .get_idle_notification =
        [](wl_client* client, wl_resource* notifier, uint32_t id, uint32_t, wl_resource* seat) {
          wl_resource* resource = wl_resource_create(client, &ext_idle_notification_v1_interface,
                                                     wl_resource_get_version(notifier), id);
          const int number =
              static_cast<int>(reinterpret_cast<intptr_t>(wl_resource_get_user_data(seat)));
          wl_resource_set_implementation(
              resource, &notificationRequests, nullptr, [](wl_resource* gone) {
                std::erase_if(seats.notifications,
                              [gone](auto& each) { return each.resource == gone; });
              });
          seats.notifications.push_back({resource, number});
          std::printf("notification on seat %d\n", number);
          std::fflush(stdout);
        },
};

void BindNotifier(wl_client* client, void*, uint32_t version, uint32_t id) {
  wl_resource* resource =
      wl_resource_create(client, &ext_idle_notifier_v1_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(resource, &notifierRequests, nullptr, nullptr);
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
    } else if (offer == "seat") {
      seats.display = display;
      AddSeat();
    } else if (offer == "idle") {
      wl_global_create(display, &ext_idle_notifier_v1_interface, 1, nullptr, BindNotifier);
    }
  }
  wl_event_loop* loop = wl_display_get_event_loop(display);
  wl_event_source* term = wl_event_loop_add_signal(loop, SIGTERM, Stop, display);
  wl_event_source* replace = wl_event_loop_add_signal(loop, SIGUSR1, ReplaceSeat, nullptr);
  wl_event_source* idle = wl_event_loop_add_signal(loop, SIGUSR2, TellIdle, nullptr);
  std::puts("ready");
  std::fflush(stdout);
  wl_display_run(display);
  wl_event_source_remove(idle);
  wl_event_source_remove(replace);
  wl_event_source_remove(term);
  wl_display_destroy(display);
  return 0;
}
