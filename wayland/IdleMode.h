// mirukiwa-wayland --idle: one long-lived program that keeps out of sight until the seat has
// been idle for the given time, then shows the saver on every output as the plain program
// does, and once input (or the compositor) has ended it, removes its surfaces and buffers and
// waits again, until a signal ends it. Its idle source is, in this order, the compositor's
// ext_idle_notifier_v1 or org_kde_kwin_idle (IdleProtocols.h), or on GNOME Mutter's idle
// monitor on the session bus (MutterIdleMonitor.h). On GNOME a show first leaves the Activities
// overview, where the saver would be only a thumbnail, and its end puts the overview back
// (ShellOverview.h). A show that the desktop kept out of sight (the unseen rule ended it) tries
// again while the seat is still idle, since the idle sources tell an idle time only once.
//
// Its place in the loop is a wrapper round the client's hooks: the bus's descriptor is one more
// in the same wait, a saver that input ended is hidden rather than the loop stopped, and while
// hidden nothing is due, so that it sleeps until the compositor or the bus has news.
//
// Locks: one --idle runs per user (a second ends at once with 0); a show takes the saver's own
// lock for as long as it lasts, so that a mirukiwa-wayland started apart (by swayidle) runs
// alone, and an idle time that comes while such a copy runs shows nothing. A lock file that is
// not the user's own is said once on stderr and not used.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Client.h"
#include "HackLoop.h"
#include "HackOptions.h"
#include "IdleProtocols.h"
#include "MutterIdleMonitor.h"
#include "ShellOverview.h"
#include "SingleCopy.h"

namespace mirukiwa {

// The exit code of --idle where no idle source is to be had (weston, an X11 session): the user
// unit names it as one not to restart on, since a restart would find the same.
inline constexpr int ExitNoIdleSource = 3;

// A show that the desktop kept out of sight (its unseen rule ended it, not input) tries again
// this long after, while the seat is still idle, each time twice as long after, up to the most.
inline constexpr std::chrono::seconds UnseenRetryFirst{3};
inline constexpr std::chrono::seconds UnseenRetryMost{60};

class IdleMode {
 public:
  // Takes the --idle lock, then (unless another copy holds it) finds the idle source; throws
  // NoIdleSource with a one-line reason when there is none.
  IdleMode(Client& client, FramePacer& pacer, int32_t seconds);
  // Ended while it shows (a signal), the overview is put back too.
  ~IdleMode();
  IdleMode(const IdleMode&) = delete;
  IdleMode& operator=(const IdleMode&) = delete;

  // Another --idle of this user runs: this one has nothing to do.
  bool AnotherRunning() const { return lock_.Result() == SingleCopy::State::Running; }
  // Which source tells the idle time (for the tests' checks and the messages).
  std::string SourceName() const;
  // The client's hooks (ClientHooks in Main.cpp), wrapped for waiting.
  LoopHooks Hooks(LoopHooks client);
  // Reads the options anew, before each show (the count and the speed) and each wait after one
  // (the idle time), so that a changed settings file takes effect without a restart.
  void RereadWith(std::function<HackOptions()> read) { reread_ = std::move(read); }
  // Why the idle source failed (the bus went, Mutter refused the watch), or empty.
  std::string Failure() const { return mutter_ ? mutter_->Failure() : std::string(); }
  // The failure is that there is no idle source after all (Mutter's monitor is not on the bus).
  bool NoSource() const { return mutter_ && mutter_->NoSource(); }

 private:
  // The idle time came: on GNOME out of the overview first, then the saver.
  void Idled();
  void ShowSaver();
  // After a step that stopped the loop: the saver that input ended is hidden (and the overview
  // put back), and the loop goes on; false when it stopped for anything else.
  bool SaverEnded();
  // At retryAt_: the seat still idle, the saver tries again.
  void Retry();
  // The next wait is for `seconds`.
  void WaitFor(int32_t seconds);

  Client& client_;
  FramePacer& pacer_;
  SingleCopy lock_;
  std::unique_ptr<IdleProtocols> protocols_;
  std::unique_ptr<MutterIdleMonitor> mutter_;
  std::unique_ptr<ShellOverview> overview_;  // on GNOME
  LoopClock::time_point retryAt_ = NoTick;
  std::chrono::seconds retryAfter_ = UnseenRetryFirst;
  std::optional<SingleCopy> saverLock_;
  bool saverNoticeSaid_ = false;
  std::function<HackOptions()> reread_;
  int32_t seconds_;
};

}  // namespace mirukiwa
