// The loop that the Linux front ends (the X11 hack and the Wayland client) run on: one thread
// that waits in poll() on the front end's descriptors and on the ending-signal pipe, and ticks
// the front end when its next frame is due.
//
// How a front end uses it:
//   1. CatchEndingSignals() once at the start: SIGTERM, SIGINT and SIGHUP then only write a byte
//      into a pipe, which every pass of the loop looks at.
//   2. Fill a LoopHooks:
//        watched     its descriptors (the display connection), with the events to wait for;
//        beforePoll  what comes before the wait: X11 handles the events already queued, Wayland
//                    runs wl_display_prepare_read (dispatching the pending queue until it
//                    succeeds) and wl_display_flush (asking for POLLOUT in `watched` while the
//                    flush cannot finish; what it sets there holds for the next passes);
//        onReadable  what comes after every wait, also one that a signal or the due time ended,
//                    with the descriptors' revents (all zero after a timeout), so that a
//                    prepare_read is always followed by wl_display_read_events or
//                    wl_display_cancel_read, then wl_display_dispatch_pending; X11 reads its
//                    events when the connection is readable;
//        nextDue     when the next tick is wanted: FramePacer::Due() of the front end's one
//                    pacer, or NoTick while nothing is due (on Wayland while no surface's frame
//                    callback has come);
//        tick        draws what is due at `now` and tells its pacers FramePacer::Ticked(now).
//      A step returns LoopStep::Continue, Stop (the front end ends: its window went, q) or Fail.
//   3. RunLoop(hooks) until it returns how it ended.
//   4. Ended by a signal, it cleans up and then ends by that same signal (EndBySignal), as a
//      Unix program is expected to: its parent (a shell loop, XScreenSaver, systemd) then sees
//      it killed by SIGTERM rather than exiting with a code.
//
// One pass: beforePoll; a wait in poll() until the next due time (no wait when it has come);
// onReadable; the end on a pending signal (also when onReadable stopped); tick when due. The
// signal pipe is in every wait, so a signal ends the loop after at most the frame being drawn,
// however slow frames are.
#pragma once

#include <poll.h>

#include <chrono>
#include <functional>
#include <span>
#include <vector>

namespace mirukiwa {

using LoopClock = std::chrono::steady_clock;

// A due time that never comes: nothing to tick until something changes.
inline constexpr LoopClock::time_point NoTick = LoopClock::time_point::max();

// Ticks every period, measured from the due time, not from when the tick ran, so that frames
// keep their rhythm; after a stall (a suspended process, a slow server, a frame slower than the
// period) the next tick comes one period from now, not in a burst of the missed ones.
class FramePacer {
 public:
  FramePacer(std::chrono::milliseconds period, LoopClock::time_point start)
      : period_(period), due_(start + period) {}

  LoopClock::time_point Due() const { return due_; }
  bool IsDue(LoopClock::time_point now) const { return now >= due_; }
  // The tick due at or before `now` has run.
  void Ticked(LoopClock::time_point now);
  // The next tick one period from `now` (a fresh start).
  void Restart(LoopClock::time_point now) { due_ = now + period_; }
  // Takes effect at the next Restart or tick.
  void SetPeriod(std::chrono::milliseconds period) { period_ = period; }

 private:
  std::chrono::milliseconds period_;
  LoopClock::time_point due_;
};

// Sets up the ending-signal pipe and sends SIGTERM, SIGINT and SIGHUP to it; calling it again keeps
// the pipe. False, with errno, when the pipe or a handler cannot be set up.
bool CatchEndingSignals();

// Whether an ending signal has come that no loop has taken yet (it stays for the loop to take).
// For a step longer than a few milliseconds, which stops early on it so that the loop ends at
// once (PresentInBands).
bool EndingSignalPending();

// The last ending signal that came (SIGTERM, SIGINT or SIGHUP), or 0 before any came.
int CaughtSignal();

// Ends the process by `signal` (CaughtSignal() by default): its default action is set back and
// the signal raised again, so that the process dies by it with no further clean-up.
[[noreturn]] void EndBySignal(int signal = CaughtSignal());

enum class LoopStep { Continue, Stop, Fail };
enum class LoopEnd {
  Signal,   // SIGTERM, SIGINT or SIGHUP
  Stopped,  // a step returned Stop
  Failed,   // a step returned Fail, or the wait itself failed
};

struct LoopHooks {
  std::vector<pollfd> watched;
  std::function<LoopStep(std::span<pollfd> watched)> beforePoll;
  std::function<LoopStep(std::span<const pollfd> watched)> onReadable;
  std::function<LoopClock::time_point()> nextDue;
  std::function<LoopStep(LoopClock::time_point now)> tick;
  // The loop's clock; a test gives its own to make frames slow.
  std::function<LoopClock::time_point()> now = LoopClock::now;
};

// Runs passes until a signal, a step's Stop or Fail ends the loop. Missing hooks are skipped
// (no nextDue: no tick). A signal that ends it is taken from the pipe, so that a loop run
// afterwards waits for one of its own.
LoopEnd RunLoop(const LoopHooks& hooks);

}  // namespace mirukiwa
