// The seat's idle time on GNOME, where the compositor offers no idle protocol: an idle watch of
// Mutter's org.gnome.Mutter.IdleMonitor on the session bus, and before each show the session
// manager's answer whether idling is inhibited (org.gnome.SessionManager IsInhibited with the
// idle flag), so that a playing video that holds an inhibition keeps the saver away.
//
// It talks to the bus through sd-bus, every call asynchronous, so that its connection is one
// more descriptor in the front end's loop (Fd, Events and Due before each wait, Process after
// it) and nothing ever blocks that loop's wait for a signal.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "HackLoop.h"

struct sd_bus;
struct sd_bus_message;
struct sd_bus_slot;

namespace mirukiwa {

// Neither the compositor nor the session bus tells the idle time here (weston, a bare
// compositor): a lasting state of the session rather than a passing failure.
struct NoIdleSource : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class MutterIdleMonitor {
 public:
  // Opens the user's session bus and asks for a watch of `milliseconds`; `idled` is called
  // each time the watch fires while idling is not inhibited. Throws NoIdleSource with a
  // one-line reason when there is no session bus.
  MutterIdleMonitor(uint32_t milliseconds, std::function<void()> idled);
  ~MutterIdleMonitor();
  MutterIdleMonitor(const MutterIdleMonitor&) = delete;
  MutterIdleMonitor& operator=(const MutterIdleMonitor&) = delete;

  // The bus connection's descriptor, the events to wait for on it, and when the bus wants to
  // run next for a timeout of its own (NoTick for none).
  int Fd() const;
  short Events() const;
  LoopClock::time_point Due() const;
  // Handles all that has come and is due; false once the bus has gone or Mutter refused the
  // watch, with the reason in Failure().
  bool Process();
  const std::string& Failure() const { return failure_; }
  // The failure is that Mutter's idle monitor is not on the bus.
  bool NoSource() const { return noSource_; }
  // Asks Mutter whether the seat is still idle (no input for the watch's time) and, if so and
  // idling is not inhibited, calls `idled` again: a show that the desktop kept out of sight
  // tries again, as the watch fires only once per idle time.
  void Retry();
  sd_bus* Bus() const { return bus_; }
  // From now on, a watch of `milliseconds` in place of the old one.
  void Rearm(uint32_t milliseconds);

  // For the bus's callbacks.
  void WatchAdded(sd_bus_message* reply);
  void WatchFired(sd_bus_message* signal);
  void InhibitedAnswered(sd_bus_message* reply);
  void IdletimeAnswered(sd_bus_message* reply);

 private:
  bool AskWatch(uint32_t milliseconds);

  std::function<void()> idled_;
  sd_bus* bus_ = nullptr;
  sd_bus_slot* fired_ = nullptr;
  sd_bus_slot* added_ = nullptr;
  sd_bus_slot* asked_ = nullptr;
  void AskInhibited();

  uint64_t milliseconds_;
  sd_bus_slot* idletime_ = nullptr;
  uint32_t watch_ = 0;  // Mutter's id of the watch, 0 until it answers
  std::string failure_;
  bool noSource_ = false;
};

}  // namespace mirukiwa
