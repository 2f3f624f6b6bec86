// The virtual server, the hack's process and its pipes, captures and the core's frames.
#include "HackHarness.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "FrameStep.h"
#include "Hack.h"

extern char** environ;

namespace mirukiwa::test {
namespace {

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The environment for a child: the test's own, but for the variables given.
std::vector<std::string> Environment(const std::vector<std::string>& replaced) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    bool keep = name != "DISPLAY" && name != "XSCREENSAVER_WINDOW";
    if (keep) result.emplace_back(text);
  }
  for (const std::string& entry : replaced) result.push_back(entry);
  return result;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the program with stdout and stderr on pipes (when given), stdin on /dev/null.
pid_t Spawn(std::vector<std::string> command, std::vector<std::string> environment, int* out,
            int* err, int keepOpen = -1) {
  int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
  if ((out && pipe2(outPipe, O_CLOEXEC) != 0) || (err && pipe2(errPipe, O_CLOEXEC) != 0)) {
    throw std::runtime_error("pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (out) posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  if (err) posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  if (!err) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // A descriptor the child keeps under its own number (dup2 onto itself clears close-on-exec).
  if (keepOpen >= 0) posix_spawn_file_actions_adddup2(&actions, keepOpen, keepOpen);
  std::vector<char*> argv = Pointers(command);
  std::vector<char*> envp = Pointers(environment);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (out) close(outPipe[1]), *out = outPipe[0];
  if (err) close(errPipe[1]), *err = errPipe[0];
  if (failed) throw std::runtime_error("cannot start " + command[0]);
  return pid;
}

// Appends what the descriptor has now; false at its end.
bool Drain(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<size_t>(got));
      if (got < static_cast<ssize_t>(sizeof buffer)) return true;
    } else {
      return false;
    }
  }
}

int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

VirtualServer::VirtualServer(const std::string& screen, const std::vector<std::string>& extra) {
  int numberPipe[2];
  if (pipe(numberPipe) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> command = {"Xvfb",      "-displayfd", std::to_string(numberPipe[1]),
                                      "-screen",   "0",          screen,
                                      "-nolisten", "tcp",        "-noreset"};
  command.insert(command.end(), extra.begin(), extra.end());
  fcntl(numberPipe[0], F_SETFD, FD_CLOEXEC);
  pid_ = Spawn(command, Environment({}), nullptr, nullptr, numberPipe[1]);
  close(numberPipe[1]);
  // The server writes its display number once it accepts connections.
  std::string number;
  const Clock::time_point deadline = Clock::now() + milliseconds(15000);
  while (number.find('\n') == std::string::npos) {
    pollfd readable{numberPipe[0], POLLIN, 0};
    if (poll(&readable, 1, RemainingMs(deadline)) <= 0 || !Drain(numberPipe[0], number)) break;
  }
  close(numberPipe[0]);
  name_ = number.substr(0, number.find('\n'));
  name_.insert(name_.begin(), ':');
  display_ = number.empty() ? nullptr : XOpenDisplay(name_.c_str());
  if (!display_) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("no virtual X server for " + screen);
  }
}

VirtualServer::~VirtualServer() {
  XCloseDisplay(display_);
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

HackProcess::HackProcess(const std::string& display, const std::vector<std::string>& arguments,
                         const std::string& screensaverWindow) {
  std::vector<std::string> command = {MIRUKIWA_HACK};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<std::string> set = {"DISPLAY=" + display};
  if (!screensaverWindow.empty()) set.push_back("XSCREENSAVER_WINDOW=" + screensaverWindow);
  pid_ = Spawn(command, Environment(set), &out_, &err_);
  fcntl(out_, F_SETFL, O_NONBLOCK);
  fcntl(err_, F_SETFL, O_NONBLOCK);
}

HackProcess::~HackProcess() {
  if (!status_) {
    kill(pid_, SIGTERM);
    if (!WaitExit(milliseconds(2000))) {
      kill(pid_, SIGKILL);
      WaitExit(milliseconds(2000));
    }
  }
  close(out_);
  close(err_);
}

std::optional<std::string> HackProcess::ReadLine(milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    const size_t end = outBuffer_.find('\n');
    if (end != std::string::npos) {
      std::string line = outBuffer_.substr(0, end);
      outBuffer_.erase(0, end + 1);
      return line;
    }
    pollfd readable{out_, POLLIN, 0};
    if (poll(&readable, 1, RemainingMs(deadline)) <= 0) return std::nullopt;
    if (!Drain(out_, outBuffer_)) return std::nullopt;
  }
}

std::optional<HeldFrame> HackProcess::WaitHeld(milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (const std::optional<std::string> line = ReadLine(milliseconds(RemainingMs(deadline)))) {
    HeldFrame held;
    char transport[8] = {};
    if (std::sscanf(line->c_str(), "held %d %dx%d window %lx %7s", &held.frames, &held.width,
                    &held.height, &held.window, transport) == 5) {
      held.transport = transport;
      return held;
    }
  }
  return std::nullopt;
}

std::optional<int> HackProcess::WaitExit(milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!status_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = ExitCode(status);
      break;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    usleep(2000);
  }
  return status_;
}

void HackProcess::Signal(int signal) {
  kill(pid_, signal);
}

std::string HackProcess::Errors() {
  Drain(err_, errors_);
  return errors_;
}

Finished RunToEnd(const std::vector<std::string>& command) {
  Finished finished;
  int out = -1, err = -1;
  const pid_t pid = Spawn(command, Environment({}), &out, &err);
  // Small outputs: read both to their ends, then reap.
  while (Drain(out, finished.out)) {
  }
  while (Drain(err, finished.err)) {
  }
  close(out);
  close(err);
  int status = 0;
  waitpid(pid, &status, 0);
  finished.code = ExitCode(status);
  return finished;
}

Picture Capture(Display* display, Window window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) throw std::runtime_error("no capture");
  const Visual* v = attributes.visual;
  const auto channel = [](unsigned long pixel, unsigned long mask) -> uint32_t {
    const int shift = std::countr_zero(mask);
    const unsigned long full = mask >> shift;
    return static_cast<uint32_t>((((pixel & mask) >> shift) * 255 + full / 2) / full);
  };
  Picture picture{attributes.width, attributes.height, {}};
  picture.pixels.reserve(size_t(attributes.width) * size_t(attributes.height));
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      picture.pixels.push_back(channel(p, v->red_mask) << 16 | channel(p, v->green_mask) << 8 |
                               channel(p, v->blue_mask));
    }
  }
  XDestroyImage(image);
  return picture;
}

Window MakeWindow(Display* display, int32_t width, int32_t height, int depth) {
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const auto w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
  Window window = 0;
  if (depth == 0) {
    window = XCreateSimpleWindow(display, root, 0, 0, w, h, 0, BlackPixel(display, screen),
                                 WhitePixel(display, screen));
  } else {
    XVisualInfo info{};
    if (!XMatchVisualInfo(display, screen, depth, TrueColor, &info)) {
      throw std::runtime_error("no TrueColor visual of depth " + std::to_string(depth));
    }
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(display, root, info.visual, AllocNone);
    attributes.border_pixel = 0;
    // White, with the alpha of a 32-bit visual clear: what the hack draws must set it.
    attributes.background_pixel = info.red_mask | info.green_mask | info.blue_mask;
    window = XCreateWindow(display, root, 0, 0, w, h, 0, depth, InputOutput, info.visual,
                           CWColormap | CWBorderPixel | CWBackPixel, &attributes);
  }
  XSelectInput(display, window, ExposureMask | StructureNotifyMask);
  XMapWindow(display, window);
  // Mapped and shown before the test goes on.
  for (XEvent event;;) {
    XWindowEvent(display, window, ExposureMask, &event);
    if (event.type == Expose) break;
  }
  XSelectInput(display, window, NoEventMask);
  return window;
}

}  // namespace mirukiwa::test
