// The client's start-up with the compositor: what it connects to, named as the user set it,
// and the first answers waited for in the Linux front ends' loop, so that an ending signal ends
// the wait at once and a compositor that never answers (stopped, hung, or a socket that only
// accepts) ends it after a few seconds. libwayland's own roundtrip waits in a poll that it
// restarts after a signal, without end.
#pragma once

#include <wayland-client.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "HackLoop.h"

namespace mirukiwa {

// How long the compositor may take to answer at start-up.
inline constexpr std::chrono::seconds StartUpPatience{5};

// An ending signal came while the client started: it ends by that signal.
struct EndedBySignal {};

// Where wl_display_connect looks for the compositor, for the messages: "WAYLAND_SOCKET=5" when
// that variable hands it a connection, otherwise the display's name and the socket's path
// ("the Wayland display 'wayland-1' (/run/user/1000/wayland-1)"). Read before connecting:
// libwayland removes WAYLAND_SOCKET from the environment when it takes it.
std::string CompositorAddress();

enum class Answer { Given, Signal, None, Lost };

// Sends a wl_display.sync and dispatches the compositor's events until its answer comes (Given),
// an ending signal (Signal: taken from the pipe), `deadline` (None) or the end of the connection
// (Lost).
Answer AwaitAnswer(wl_display* display, LoopClock::time_point deadline);

// Lets go of a seat bound from either of the client's registries: wl_seat.release where the
// binding has it (version 5), so that the compositor frees its side too; a plain destroy before.
void ReleaseSeat(wl_seat* seat);

}  // namespace mirukiwa
