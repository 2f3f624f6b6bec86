// The seat's idle time as a Wayland compositor tells it: through ext_idle_notifier_v1 where it
// is offered, else through org_kde_kwin_idle. Both come from a registry of its own on the
// client's connection, so that the saver's globals and these never mix; their events come
// through the client's dispatch, in the same loop. The compositor applies the idle inhibitors
// (a playing video) itself: while one is held, no idle event comes. A seat that goes takes its
// notification with it: the watch moves to another seat the compositor offers, or to the next
// one it adds (a seat that is replaced), so that the idle time still comes.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

namespace mirukiwa {

class IdleProtocols {
 public:
  enum class Source { None, ExtIdleNotifier, KdeIdle };

  // Looks at the compositor's globals (one roundtrip) and, with one of the protocols, asks to
  // be told after `milliseconds` without input on the first seat: `idled` is called each time
  // that time is reached. Without a protocol or a seat, Which() is None and nothing is asked.
  // Throws EndedBySignal when an ending signal comes during the roundtrip, std::runtime_error
  // when the compositor does not answer.
  IdleProtocols(wl_display* display, uint32_t milliseconds, std::function<void()> idled);
  ~IdleProtocols();
  IdleProtocols(const IdleProtocols&) = delete;
  IdleProtocols& operator=(const IdleProtocols&) = delete;

  Source Which() const { return source_; }
  // Whether the seat is idle now: the idle time came, and no input since.
  bool Idle() const { return idle_; }
  // From now on, tell after `milliseconds` instead (a new notification in place of the old).
  void Rearm(uint32_t milliseconds);

  // For the listeners.
  void Global(uint32_t name, const char* interface, uint32_t version);
  void GlobalRemove(uint32_t name);
  void Idled();
  void Resumed() { idle_ = false; }

 private:
  void BindSeat(uint32_t name, uint32_t version);
  // A notification of the wanted time on the bound seat, or none.
  void Watch();
  void Unwatch();
  void ReleaseSeat();

  std::function<void()> idled_;
  uint32_t milliseconds_;
  Source source_ = Source::None;
  bool idle_ = false;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  uint32_t seatName_ = 0;
  // The other seats offered (name and version), for when the bound one goes.
  std::vector<std::pair<uint32_t, uint32_t>> otherSeats_;
  ext_idle_notifier_v1* notifier_ = nullptr;
  org_kde_kwin_idle* kdeIdle_ = nullptr;
  ext_idle_notification_v1* notification_ = nullptr;
  org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
};

}  // namespace mirukiwa
