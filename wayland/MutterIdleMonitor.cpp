// Mutter's idle watch and the session manager's inhibition over sd-bus.
#include "MutterIdleMonitor.h"

#include <poll.h>
#include <systemd/sd-bus.h>

#include <stdexcept>

namespace mirukiwa {

namespace {

constexpr const char* MonitorName = "org.gnome.Mutter.IdleMonitor";
constexpr const char* MonitorPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* SessionName = "org.gnome.SessionManager";
constexpr const char* SessionPath = "/org/gnome/SessionManager";
// GsmInhibitorFlag: the session is kept from being marked idle.
constexpr uint32_t InhibitIdle = 8;

MutterIdleMonitor* Of(void* data) {
  return static_cast<MutterIdleMonitor*>(data);
}

}  // namespace

MutterIdleMonitor::MutterIdleMonitor(uint32_t milliseconds, std::function<void()> idled)
    : idled_(std::move(idled)), milliseconds_(milliseconds) {
  if (sd_bus_open_user(&bus_) < 0) {
    bus_ = nullptr;
    throw NoIdleSource(
        "no idle source: the compositor offers neither ext_idle_notifier_v1 nor "
        "org_kde_kwin_idle, and there is no session bus for org.gnome.Mutter.IdleMonitor");
  }
  // The signal's match is asked for before the watch, so that no firing can come unseen.
  const auto fired = [](sd_bus_message* signal, void* data, sd_bus_error*) {
    Of(data)->WatchFired(signal);
    return 0;
  };
  if (sd_bus_match_signal_async(bus_, &fired_, MonitorName, MonitorPath, MonitorName, "WatchFired",
                                fired, nullptr, this) < 0 ||
      !AskWatch(milliseconds)) {
    throw std::runtime_error("cannot ask the session bus for an idle watch");
  }
}

bool MutterIdleMonitor::AskWatch(uint32_t milliseconds) {
  const auto added = [](sd_bus_message* reply, void* data, sd_bus_error*) {
    Of(data)->WatchAdded(reply);
    return 0;
  };
  return sd_bus_call_method_async(bus_, &added_, MonitorName, MonitorPath, MonitorName,
                                  "AddIdleWatch", added, this, "t",
                                  static_cast<uint64_t>(milliseconds)) >= 0;
}

void MutterIdleMonitor::Rearm(uint32_t milliseconds) {
  milliseconds_ = milliseconds;
  // The old watch's id is forgotten at once, so that a firing of it still on its way shows
  // nothing; its removal needs no answer.
  if (watch_ != 0) {
    sd_bus_call_method_async(bus_, nullptr, MonitorName, MonitorPath, MonitorName, "RemoveWatch",
                             nullptr, nullptr, "u", watch_);
  }
  watch_ = 0;
  added_ = sd_bus_slot_unref(added_);
  if (!AskWatch(milliseconds)) failure_ = "cannot ask the session bus for an idle watch";
}

MutterIdleMonitor::~MutterIdleMonitor() {
  sd_bus_slot_unref(idletime_);
  sd_bus_slot_unref(asked_);
  sd_bus_slot_unref(added_);
  sd_bus_slot_unref(fired_);
  // Mutter drops the watches of a connection that closes; nothing is left to send, so the close
  // does not wait on a bus that may have stopped reading.
  sd_bus_close_unref(bus_);
}

int MutterIdleMonitor::Fd() const {
  return sd_bus_get_fd(bus_);
}

short MutterIdleMonitor::Events() const {
  const int events = sd_bus_get_events(bus_);
  return events < 0 ? POLLIN : static_cast<short>(events);
}

LoopClock::time_point MutterIdleMonitor::Due() const {
  uint64_t due = UINT64_MAX;
  if (sd_bus_get_timeout(bus_, &due) < 0 || due == UINT64_MAX) return NoTick;
  // sd-bus counts in microseconds of CLOCK_MONOTONIC, the steady clock's own.
  return LoopClock::time_point(std::chrono::microseconds(due));
}

bool MutterIdleMonitor::Process() {
  for (;;) {
    const int handled = sd_bus_process(bus_, nullptr);
    if (handled < 0) {
      failure_ = "the session bus closed the connection";
      return false;
    }
    if (!failure_.empty()) return false;
    if (handled == 0) return true;
  }
}

void MutterIdleMonitor::WatchAdded(sd_bus_message* reply) {
  added_ = sd_bus_slot_unref(added_);
  const sd_bus_error* error = sd_bus_message_get_error(reply);
  if (error || sd_bus_message_read(reply, "u", &watch_) < 0) {
    noSource_ = true;
    failure_ =
        "no idle source: the compositor offers neither ext_idle_notifier_v1 nor "
        "org_kde_kwin_idle, and org.gnome.Mutter.IdleMonitor is not on the session bus";
    if (error && error->name) failure_ += std::string(" (") + error->name + ")";
  }
}

void MutterIdleMonitor::WatchFired(sd_bus_message* signal) {
  uint32_t watch = 0;
  if (sd_bus_message_read(signal, "u", &watch) < 0 || watch == 0 || watch != watch_) return;
  AskInhibited();
}

void MutterIdleMonitor::Retry() {
  if (idletime_) return;
  const auto answered = [](sd_bus_message* reply, void* data, sd_bus_error*) {
    Of(data)->IdletimeAnswered(reply);
    return 0;
  };
  if (sd_bus_call_method_async(bus_, &idletime_, MonitorName, MonitorPath, MonitorName,
                               "GetIdletime", answered, this, "") < 0) {
    idletime_ = nullptr;
  }
}

void MutterIdleMonitor::IdletimeAnswered(sd_bus_message* reply) {
  idletime_ = sd_bus_slot_unref(idletime_);
  uint64_t idle = 0;
  if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "t", &idle) < 0)
    return;
  if (idle >= milliseconds_) AskInhibited();
}

void MutterIdleMonitor::AskInhibited() {
  // One question at a time: a firing while one is asked has the same answer.
  if (asked_) return;
  const auto answered = [](sd_bus_message* reply, void* data, sd_bus_error*) {
    Of(data)->InhibitedAnswered(reply);
    return 0;
  };
  if (sd_bus_call_method_async(bus_, &asked_, SessionName, SessionPath, SessionName, "IsInhibited",
                               answered, this, "u", InhibitIdle) < 0) {
    asked_ = nullptr;
    idled_();
  }
}

void MutterIdleMonitor::InhibitedAnswered(sd_bus_message* reply) {
  asked_ = sd_bus_slot_unref(asked_);
  // Without a session manager (Mutter run on its own) there is nobody to inhibit it.
  int inhibited = 0;
  if (!sd_bus_message_is_method_error(reply, nullptr) &&
      sd_bus_message_read(reply, "b", &inhibited) < 0) {
    inhibited = 0;
  }
  if (!inhibited) idled_();
}

}  // namespace mirukiwa
