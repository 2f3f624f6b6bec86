// The program mirukiwa, an XScreenSaver hack on the same core as the Windows saver: reads the
// options, finds its window, and runs one event loop that ticks the hack every --speed
// milliseconds, hands it exposures and new window sizes, and ends it with exit code 0 on
// SIGTERM or SIGINT, on q or the window manager's close of its own window, or when its window
// is destroyed. Exit code 2 for a bad command line, 1 when it cannot run.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "Hack.h"
#include "HackOptions.h"
#include "TargetWindow.h"
#include "XErrors.h"

namespace {

using namespace mirukiwa;
using Clock = std::chrono::steady_clock;

// A signal only writes a byte into this pipe; the loop's poll wakes on it at once.
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
  errno = saved;
}

bool CatchEndingSignals() {
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

bool IsQuitKey(XKeyEvent& key) {
  char text[4] = {};
  KeySym symbol = NoSymbol;
  const int length = XLookupString(&key, text, sizeof text, &symbol, nullptr);
  return length == 1 && (text[0] == 'q' || text[0] == 'Q');
}

// Runs until something ends the hack; false when an X error ends it.
bool RunEventLoop(Display* display, Hack& hack, const TargetWindow& target, int interval) {
  const Window window = target.window.window;
  const auto period = std::chrono::milliseconds(interval);
  Clock::time_point next = Clock::now() + period;
  for (;;) {
    std::optional<XConfigureEvent> resized;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      switch (event.type) {
        case Expose: {
          const XExposeEvent& e = event.xexpose;
          if (e.window == window) hack.Repaint({e.x, e.y, e.x + e.width, e.y + e.height});
          break;
        }
        case ConfigureNotify:
          if (event.xconfigure.window == window) resized = event.xconfigure;
          break;
        case DestroyNotify:
          if (event.xdestroywindow.window == window) return true;
          break;
        case KeyPress:
          if (target.own && IsQuitKey(event.xkey)) return true;
          break;
        case ClientMessage:
          if (target.own && static_cast<Atom>(event.xclient.data.l[0]) == target.deleteWindow) {
            return true;
          }
          break;
        case MappingNotify: XRefreshKeyboardMapping(&event.xmapping); break;
        default: break;
      }
    }
    if (const std::optional<XErrorEvent> error = TakeXError()) {
      // The window went before its DestroyNotify was read: nothing is left to draw in.
      if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
          error->resourceid == window) {
        return true;
      }
      char text[128];
      XGetErrorText(display, error->error_code, text, sizeof text);
      std::fprintf(stderr, "mirukiwa: X error: %s (request %d)\n", text, error->request_code);
      return false;
    }
    // Only the last of a run of size changes counts.
    if (resized) hack.Reshape(resized->width, resized->height);

    Clock::time_point now = Clock::now();
    if (now >= next) {
      hack.Draw();
      next += period;
      // After a stall (a suspended process, a slow server) the next frame comes one period
      // from now, not in a burst of the missed ones.
      if (next <= now) next = now + period;
      continue;  // the frame's round trip may have queued events
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    if (poll(watched, 2, static_cast<int>(wait)) < 0 && errno != EINTR) return false;
    if (watched[1].revents & POLLIN) return true;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedCommandLine parsed =
      ParseCommandLine({argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)});
  switch (parsed.action) {
    case ParsedCommandLine::Action::Usage:
      std::fprintf(stderr, "%s\n", UsageLine(parsed.problem).c_str());
      return 2;
    case ParsedCommandLine::Action::Help: std::fputs(HelpText().c_str(), stdout); return 0;
    case ParsedCommandLine::Action::Run: break;
  }
  if (!CatchEndingSignals()) {
    std::perror("mirukiwa: signals");
    return 1;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr, "mirukiwa: cannot open display '%s'\n", name ? name : "");
    return 1;
  }
  KeepXErrors();
  bool ended = false;
  try {
    const TargetWindow target =
        ChooseTargetWindow(display, parsed.options, std::getenv("XSCREENSAVER_WINDOW"));
    Hack hack(display, target.window, parsed.options);
    ended = RunEventLoop(display, hack, target, parsed.options.speed);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "mirukiwa: %s\n", failure.what());
  }
  XCloseDisplay(display);
  return ended ? 0 : 1;
}
