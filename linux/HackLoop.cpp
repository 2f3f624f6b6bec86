// The ending-signal pipe, the frame pacing and the loop's passes.
#include "HackLoop.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace mirukiwa {
namespace {

// A signal only writes a byte into this pipe; the loop's poll wakes on it at once.
int signalPipe[2] = {-1, -1};
volatile sig_atomic_t lastSignal = 0;

void OnSignal(int signal) {
  const int saved = errno;
  lastSignal = signal;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
  errno = saved;
}

// Milliseconds to wait until `due`, rounded up so that the wait never ends before it; -1 for
// no end.
int WaitFor(LoopClock::time_point due, LoopClock::time_point now) {
  if (due == NoTick) return -1;
  if (due <= now) return 0;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
  return wait > INT_MAX ? INT_MAX : static_cast<int>(wait);
}

}  // namespace

void FramePacer::Ticked(LoopClock::time_point now) {
  due_ += period_;
  if (due_ <= now) due_ = now + period_;
}

bool CatchEndingSignals() {
  if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // SIGHUP too: the idle tools that start a saver as their notifier (xss-lock) end it with that.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    if (sigaction(signal, &action, nullptr) != 0) return false;
  }
  return true;
}

bool EndingSignalPending() {
  pollfd pipe{signalPipe[0], POLLIN, 0};
  return signalPipe[0] >= 0 && poll(&pipe, 1, 0) > 0 && (pipe.revents & POLLIN);
}

int CaughtSignal() {
  return lastSignal;
}

void EndBySignal(int signal) {
  if (signal == 0) signal = SIGTERM;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Not reached: the default action of the three ends the process.
  _exit(128 + signal);
}

LoopEnd RunLoop(const LoopHooks& hooks) {
  // The front end's descriptors, then the signal pipe's read end (ignored by poll while there
  // is none).
  std::vector<pollfd> watched = hooks.watched;
  watched.push_back({signalPipe[0], POLLIN, 0});
  const std::span<pollfd> own(watched.data(), hooks.watched.size());
  const auto ended = [](LoopStep step) {
    return step == LoopStep::Stop ? LoopEnd::Stopped : LoopEnd::Failed;
  };
  const auto due = [&] { return hooks.nextDue ? hooks.nextDue() : NoTick; };
  for (;;) {
    if (hooks.beforePoll) {
      if (const LoopStep step = hooks.beforePoll(own); step != LoopStep::Continue) {
        return ended(step);
      }
    }
    for (pollfd& entry : watched) entry.revents = 0;
    // Also when a frame is already due, so that frames slower than the period cannot keep a
    // signal waiting.
    if (poll(watched.data(), watched.size(), WaitFor(due(), hooks.now())) < 0 && errno != EINTR) {
      return LoopEnd::Failed;
    }
    const LoopStep step = hooks.onReadable ? hooks.onReadable(own) : LoopStep::Continue;
    // The signal first: what ended with it (the daemon that sent it destroyed the window too)
    // was ended by it.
    if (watched.back().revents & POLLIN) {
      // Taken, so that a loop run after this one waits for a signal of its own.
      char bytes[16];
      while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
      }
      return LoopEnd::Signal;
    }
    if (step != LoopStep::Continue) return ended(step);
    const LoopClock::time_point now = hooks.now();
    if (hooks.tick && now >= due()) {
      if (const LoopStep step = hooks.tick(now); step != LoopStep::Continue) return ended(step);
    }
  }
}

}  // namespace mirukiwa
