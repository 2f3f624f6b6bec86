// Test support for the X11 hack: a virtual X server of the test's own, the real program run on
// it with pipes on its output, and captures of windows as 0x00RRGGBB pixels, to compare with the
// core's own frame for the test seam (CoreFrame.h).
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CoreFrame.h"

namespace mirukiwa::test {

using std::chrono::milliseconds;

// Xvfb with one screen ("320x240x24") on a display number it picks itself, and a connection
// to it. Ended by its process id when the object goes.
class VirtualServer {
 public:
  explicit VirtualServer(const std::string& screen, const std::vector<std::string>& extra = {});
  ~VirtualServer();
  VirtualServer(const VirtualServer&) = delete;
  VirtualServer& operator=(const VirtualServer&) = delete;

  const std::string& Name() const { return name_; }
  Display* Connection() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

// What the hack says when its picture holds still under the test seam.
struct HeldFrame {
  int32_t frames = 0;
  int32_t width = 0;
  int32_t height = 0;
  Window window = 0;
  std::string transport;  // "shm" or "put"
};

// The real mirukiwa with the arguments, on the display, with the test's environment except
// DISPLAY and XSCREENSAVER_WINDOW (set from `screensaverWindow` when given).
class HackProcess {
 public:
  HackProcess(const std::string& display, const std::vector<std::string>& arguments,
              const std::string& screensaverWindow = "");
  ~HackProcess();  // ends it with SIGTERM if it still runs
  HackProcess(const HackProcess&) = delete;
  HackProcess& operator=(const HackProcess&) = delete;

  // The next "held" line on stdout, or nothing within the time.
  std::optional<HeldFrame> WaitHeld(milliseconds timeout = milliseconds(10000));
  // The exit code (128 + the signal for one that killed it), or nothing while it still runs.
  std::optional<int> WaitExit(milliseconds timeout);
  void Signal(int signal);
  // Everything on stderr so far (complete once it has ended).
  std::string Errors();

 private:
  std::optional<std::string> ReadLine(milliseconds timeout);

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string outBuffer_;
  std::string errors_;
  std::optional<int> status_;
};

// Runs a program to its end: the exit code, and what it wrote.
struct Finished {
  int code = -1;
  std::string out;
  std::string err;
};
Finished RunToEnd(const std::vector<std::string>& command);

// The window's contents, each channel scaled to 8 bits from the visual's masks.
Picture Capture(Display* display, Window window);

// A plain window of the size, child of the root, mapped, with a white background so that a
// part nobody draws shows; of the screen's default visual, or of a TrueColor visual of `depth`
// with a colormap of its own.
Window MakeWindow(Display* display, int32_t width, int32_t height, int depth = 0);

}  // namespace mirukiwa::test
