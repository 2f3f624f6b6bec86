// The compositor's address for the messages, and the first roundtrips in the shared loop.
#include "StartUp.h"

#include <poll.h>

#include <cerrno>
#include <cstdlib>

namespace mirukiwa {
namespace {

const wl_callback_listener answerListener = {
    .done = [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; },
};

}  // namespace

std::string CompositorAddress() {
  if (const char* socket = std::getenv("WAYLAND_SOCKET")) {
    return std::string("the connection in WAYLAND_SOCKET=") + socket;
  }
  const char* set = std::getenv("WAYLAND_DISPLAY");
  const std::string name = set && *set ? set : "wayland-0";
  const std::string display = "the Wayland display '" + name + "'";
  if (name.front() == '/') return display;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return display + " (XDG_RUNTIME_DIR is not set)";
  return display + " (" + runtime + "/" + name + ")";
}

Answer AwaitAnswer(wl_display* display, LoopClock::time_point deadline) {
  bool answered = false;
  bool lost = false;
  wl_callback* sync = wl_display_sync(display);
  wl_callback_add_listener(sync, &answerListener, &answered);
  // The steps of the client's own loop (Main.cpp), until the answer has been dispatched.
  LoopHooks hooks;
  hooks.watched = {{wl_display_get_fd(display), POLLIN, 0}};
  hooks.beforePoll = [&](std::span<pollfd> watched) {
    while (wl_display_prepare_read(display) != 0) {
      if (wl_display_dispatch_pending(display) < 0) {
        lost = true;
        return LoopStep::Fail;
      }
    }
    if (answered) {
      wl_display_cancel_read(display);
      return LoopStep::Stop;
    }
    watched[0].events = POLLIN;
    if (wl_display_flush(display) < 0) {
      if (errno != EAGAIN) {
        wl_display_cancel_read(display);
        lost = true;
        return LoopStep::Fail;
      }
      watched[0].events |= POLLOUT;
    }
    return LoopStep::Continue;
  };
  hooks.onReadable = [&](std::span<const pollfd> watched) {
    if (watched[0].revents & POLLIN) {
      if (wl_display_read_events(display) < 0) lost = true;
    } else {
      wl_display_cancel_read(display);
      if (watched[0].revents & (POLLERR | POLLHUP)) lost = true;
    }
    if (!lost && wl_display_dispatch_pending(display) < 0) lost = true;
    if (lost) return LoopStep::Fail;
    return answered ? LoopStep::Stop : LoopStep::Continue;
  };
  // The deadline is the one tick: when it comes, the compositor has not answered.
  hooks.nextDue = [deadline] { return deadline; };
  hooks.tick = [](LoopClock::time_point) { return LoopStep::Fail; };
  const LoopEnd end = RunLoop(hooks);
  wl_callback_destroy(sync);
  if (end == LoopEnd::Signal) return Answer::Signal;
  if (end == LoopEnd::Stopped) return Answer::Given;
  return lost ? Answer::Lost : Answer::None;
}

void ReleaseSeat(wl_seat* seat) {
  if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
    wl_seat_release(seat);
  } else {
    wl_seat_destroy(seat);
  }
}

}  // namespace mirukiwa
