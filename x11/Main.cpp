// The program mirukiwa, an XScreenSaver hack on the same core as the Windows saver: reads the
// options, finds its window, and runs the Linux front ends' loop (HackLoop.h), which ticks the
// hack every --speed milliseconds and ends it by the signal itself on SIGTERM, SIGINT or SIGHUP;
// the hack's part of it hands it exposures and new window sizes, and ends it on q or the window
// manager's close of its own window, or when its window is destroyed. Exit code 2 for a bad command
// line, 1 when it cannot run.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>

#include "Hack.h"
#include "HackLoop.h"
#include "HackOptions.h"
#include "TargetWindow.h"
#include "UserOptions.h"
#include "XErrors.h"

namespace {

using namespace mirukiwa;

bool IsQuitKey(XKeyEvent& key) {
  char text[4] = {};
  KeySym symbol = NoSymbol;
  const int length = XLookupString(&key, text, sizeof text, &symbol, nullptr);
  return length == 1 && (text[0] == 'q' || text[0] == 'Q');
}

// The hack's events: what the server has sent so far, and an X error kept meanwhile.
class HackEvents {
 public:
  HackEvents(Display* display, Hack& hack, const TargetWindow& target)
      : display_(display), hack_(hack), target_(target) {}

  // Every event queued, then the kept error, then the last of the size changes.
  LoopStep Handle() {
    const Window window = target_.window.window;
    std::optional<XConfigureEvent> resized;
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      switch (event.type) {
        case Expose: {
          const XExposeEvent& e = event.xexpose;
          if (e.window == window) hack_.Repaint({e.x, e.y, e.x + e.width, e.y + e.height});
          break;
        }
        case ConfigureNotify:
          if (event.xconfigure.window == window) resized = event.xconfigure;
          break;
        case DestroyNotify:
          if (event.xdestroywindow.window == window) return LoopStep::Stop;
          break;
        case KeyPress:
          if (target_.own && IsQuitKey(event.xkey)) return LoopStep::Stop;
          break;
        case ClientMessage:
          if (IsCloseRequest(target_, event.xclient)) return LoopStep::Stop;
          break;
        case MappingNotify: XRefreshKeyboardMapping(&event.xmapping); break;
        default: break;
      }
    }
    if (const std::optional<XErrorEvent> error = TakeXError()) {
      // The window went before its DestroyNotify was read: nothing is left to draw in.
      if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
          error->resourceid == window) {
        return LoopStep::Stop;
      }
      std::fprintf(stderr, "%s\n", XErrorLine(display_, *error).c_str());
      return LoopStep::Fail;
    }
    // Only the last of a run of size changes counts.
    if (resized) hack_.Reshape(resized->width, resized->height);
    return LoopStep::Continue;
  }

 private:
  Display* display_;
  Hack& hack_;
  const TargetWindow& target_;
};

// Runs until something ends the hack, and says how.
LoopEnd RunHack(Display* display, Hack& hack, const TargetWindow& target, int interval) {
  HackEvents events(display, hack, target);
  FramePacer pacer(std::chrono::milliseconds(interval), LoopClock::now());
  LoopHooks hooks;
  hooks.watched = {{ConnectionNumber(display), POLLIN, 0}};
  hooks.beforePoll = [&](std::span<pollfd>) { return events.Handle(); };
  hooks.onReadable = [&](std::span<const pollfd> watched) {
    return watched[0].revents ? events.Handle() : LoopStep::Continue;
  };
  hooks.nextDue = [&] { return pacer.Due(); };
  hooks.tick = [&](LoopClock::time_point now) {
    hack.Draw();
    pacer.Ticked(now);
    return LoopStep::Continue;
  };
  return RunLoop(hooks);
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLineAnswer answer = AnswerCommandLine(argc, argv, X11CommandLine);
  if (!answer.run) return answer.exitCode;
  // XScreenSaver passes its own settings on the command line; MATE's screen saver and a user
  // who starts it by hand leave them to the settings file.
  const HackOptions options = UserOptions("mirukiwa", *answer.run).Read();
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
        ChooseTargetWindow(display, options, std::getenv("XSCREENSAVER_WINDOW"));
    Hack hack(display, target.window, options,
              options.testSeed ? TestSeamTime(*options.testSeed, options.testFrames) : DayTime());
    const LoopEnd end = RunHack(display, hack, target, options.speed);
    if (end == LoopEnd::Signal) {
      // Ended at once: the server frees what the connection holds (the picture's shared memory
      // among it) once the process is gone, rather than while the signal waits for it; freeing
      // a full-screen picture's memory on both sides takes tens of milliseconds. It ends by the
      // signal itself, as XScreenSaver's own hacks do.
      std::fflush(stdout);
      EndBySignal();
    }
    ended = end != LoopEnd::Failed;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "mirukiwa: %s\n", failure.what());
  }
  XCloseDisplay(display);
  return ended ? 0 : 1;
}
