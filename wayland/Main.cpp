// The program mirukiwa-wayland: the saver full screen on every output of a Wayland compositor
// (or, with --window, in a window of its own). It reads the options, connects (StartUp.h: an
// ending signal ends it there too), keeps to one copy per user, and runs the Linux front ends' loop
// (HackLoop.h), which ticks the client every --speed milliseconds while a surface can show a frame
// and, on SIGTERM, SIGINT or SIGHUP, ends it by that signal once it has cleaned up; the client's
// part of it reads and dispatches the compositor's events, and ends it when input or the
// compositor does. With --idle (IdleMode.h) the same loop waits for the idle time, shows the saver
// and, when input ends it, waits again. Exit code 0 when input ends it and at once for a second
// copy, 2 for a bad command line, 3 for --idle where there is no idle source, 1 when it cannot
// run.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "Client.h"
#include "HackLoop.h"
#include "HackOptions.h"
#include "IdleMode.h"
#include "SingleCopy.h"
#include "StartUp.h"
#include "UserOptions.h"

namespace {

using namespace mirukiwa;

// For the benchmark only, not in the help: $MIRUKIWA_WAYLAND_BENCH "whole" makes every frame
// damage and enlarge the whole surface, "still" makes the frames commit nothing new.
SurfaceSettings::Bench BenchMode() {
  const char* mode = std::getenv("MIRUKIWA_WAYLAND_BENCH");
  if (!mode) return SurfaceSettings::Bench::None;
  if (std::string_view(mode) == "whole") return SurfaceSettings::Bench::Whole;
  if (std::string_view(mode) == "still") return SurfaceSettings::Bench::Still;
  return SurfaceSettings::Bench::None;
}

// The client's steps of the loop: before the wait, the queue is dispatched until a read can be
// prepared and the requests are flushed (waiting to write while the socket is full); after it,
// the events are read (or the read cancelled) and dispatched.
LoopHooks ClientHooks(Client& client, FramePacer& pacer) {
  wl_display* display = client.Display();
  LoopHooks hooks;
  hooks.watched = {{wl_display_get_fd(display), POLLIN, 0}};
  hooks.beforePoll = [&client, display](std::span<pollfd> watched) {
    if (client.Ended()) return LoopStep::Stop;
    while (wl_display_prepare_read(display) != 0) {
      if (wl_display_dispatch_pending(display) < 0) return LoopStep::Fail;
      client.Dispatched();
      if (client.Ended()) return LoopStep::Stop;
    }
    watched[0].events = POLLIN;
    if (wl_display_flush(display) < 0) {
      if (errno != EAGAIN) {
        wl_display_cancel_read(display);
        return LoopStep::Fail;
      }
      watched[0].events |= POLLOUT;
    }
    return LoopStep::Continue;
  };
  hooks.onReadable = [&client, display](std::span<const pollfd> watched) {
    if (watched[0].revents & POLLIN) {
      if (wl_display_read_events(display) < 0) return LoopStep::Fail;
    } else {
      wl_display_cancel_read(display);
      if (watched[0].revents & (POLLERR | POLLHUP)) return LoopStep::Fail;
    }
    if (wl_display_dispatch_pending(display) < 0) return LoopStep::Fail;
    client.Dispatched();
    return client.Ended() ? LoopStep::Stop : LoopStep::Continue;
  };
  // While no surface can show a frame (the outputs off, the surfaces hidden, the frames not yet
  // shown), no frame is due and the loop only waits, but for the keyboard's deadline.
  hooks.nextDue = [&client, &pacer] {
    return std::min(client.AnyReady() ? pacer.Due() : NoTick, client.KeyboardDeadline());
  };
  hooks.tick = [&client, &pacer](LoopClock::time_point now) {
    client.Watch(now);
    if (client.Ended()) return LoopStep::Stop;
    if (pacer.IsDue(now)) {
      client.Tick();
      pacer.Ticked(now);
    }
    return LoopStep::Continue;
  };
  return hooks;
}

// What ending by a signal returns from Run: main ends by that signal, once Run's objects have
// cleaned up (the surfaces and the connection closed, the locks let go).
constexpr int EndedBySignalCode = -1;

int Run(const HackOptions& options, UserOptions& userOptions) {
  ClientOptions client;
  client.window = options.window;
  // A window for trying it out may run beside the saver; the saver runs once, and shows
  // nothing before it holds the single-copy lock.
  const bool single = !options.window && !options.idleSeconds;
  client.hidden = options.idleSeconds.has_value() || single;
  client.surface.count = options.count;
  if (options.testSeed) client.surface.time = TestSeamTime(*options.testSeed, options.testFrames);
  client.surface.bench = BenchMode();
  // Also for the benchmark and the tests only: full-screen toplevels where the compositor offers
  // the layer shell too.
  client.overlay = !std::getenv("MIRUKIWA_WAYLAND_NO_OVERLAY");
  try {
    Client connection(client);
    // Taken once the compositor has answered, so that a start that hangs on the connection
    // keeps no later copy from running.
    std::optional<SingleCopy> lock;
    if (single) {
      lock.emplace("mirukiwa-wayland.lock");
      if (!lock->Notice().empty())
        std::fprintf(stderr, "mirukiwa-wayland: %s\n", lock->Notice().c_str());
      if (lock->Result() == SingleCopy::State::Running) return 0;
      connection.Show();
    }
    FramePacer pacer(std::chrono::milliseconds(options.speed), LoopClock::now());
    std::optional<IdleMode> idle;
    if (options.idleSeconds) {
      idle.emplace(connection, pacer, *options.idleSeconds);
      if (idle->AnotherRunning()) return 0;
      idle->RereadWith([&userOptions] { return userOptions.Read(); });
      // For the tests: which source it waits on.
      if (options.testSeed) std::printf("idle source %s\n", idle->SourceName().c_str());
      std::fflush(stdout);
    }
    LoopHooks hooks = ClientHooks(connection, pacer);
    const LoopEnd end = RunLoop(idle ? idle->Hooks(std::move(hooks)) : hooks);
    if (const std::string failure = idle ? idle->Failure() : ""; !failure.empty()) {
      std::fprintf(stderr, "mirukiwa-wayland: %s\n", failure.c_str());
      if (idle->NoSource()) return ExitNoIdleSource;
    } else if (const std::string failure = connection.Failure(); !failure.empty()) {
      std::fprintf(stderr, "mirukiwa-wayland: %s\n", failure.c_str());
    } else if (end == LoopEnd::Signal) {
      return EndedBySignalCode;
    } else if (end != LoopEnd::Failed) {
      return 0;
    } else {
      std::fprintf(stderr, "mirukiwa-wayland: the connection to the compositor was lost\n");
    }
  } catch (const EndedBySignal&) {
    return EndedBySignalCode;
  } catch (const NoIdleSource& failure) {
    if (EndingSignalPending()) return EndedBySignalCode;
    std::fprintf(stderr, "mirukiwa-wayland: %s\n", failure.what());
    return ExitNoIdleSource;
  } catch (const std::exception& failure) {
    // What a signal cut short is no failure.
    if (EndingSignalPending()) return EndedBySignalCode;
    std::fprintf(stderr, "mirukiwa-wayland: %s\n", failure.what());
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLineAnswer answer = AnswerCommandLine(argc, argv, WaylandCommandLine);
  if (!answer.run) return answer.exitCode;
  // What the command line does not give comes from the user's settings file, read again by
  // --idle before each show and each wait.
  UserOptions userOptions("mirukiwa-wayland", *answer.run);
  const HackOptions options = userOptions.Read();
  // From here on an ending signal ends it, also while it connects.
  if (!CatchEndingSignals()) {
    std::perror("mirukiwa-wayland: signals");
    return 1;
  }
  const int code = Run(options, userOptions);
  std::fflush(stdout);
  if (code == EndedBySignalCode) EndBySignal();
  return code;
}
