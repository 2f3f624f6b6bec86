// The idle protocols' registry and listeners: the first seat and the notifier bound, then one
// idle notification of the wanted time, whose idle event is handed on.
#include "IdleProtocols.h"

#include <cstring>
#include <stdexcept>

#include "StartUp.h"

namespace mirukiwa {

namespace {

IdleProtocols* Of(void* data) {
  return static_cast<IdleProtocols*>(data);
}

const wl_registry_listener registryListener = {
    .global = [](void* data, wl_registry*, uint32_t name, const char* interface,
                 uint32_t version) { Of(data)->Global(name, interface, version); },
    // A seat that goes takes its notification with it; the compositor sends nothing more.
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

// The seat's own events are the client's business; this binding only names the seat.
const wl_seat_listener seatListener = {
    .capabilities = [](void*, wl_seat*, uint32_t) {},
    .name = [](void*, wl_seat*, const char*) {},
};

const ext_idle_notification_v1_listener notificationListener = {
    .idled = [](void* data, ext_idle_notification_v1*) { Of(data)->Idled(); },
    .resumed = [](void*, ext_idle_notification_v1*) {},
};

const org_kde_kwin_idle_timeout_listener kdeTimeoutListener = {
    .idle = [](void* data, org_kde_kwin_idle_timeout*) { Of(data)->Idled(); },
    .resumed = [](void*, org_kde_kwin_idle_timeout*) {},
};

bool Is(const char* interface, const wl_interface& wanted) {
  return std::strcmp(interface, wanted.name) == 0;
}

}  // namespace

IdleProtocols::IdleProtocols(wl_display* display, uint32_t milliseconds,
                             std::function<void()> idled)
    : idled_(std::move(idled)) {
  registry_ = wl_display_get_registry(display);
  wl_registry_add_listener(registry_, &registryListener, this);
  // Waited for in the loop, as the client's own first answers are: a signal ends it at once.
  switch (AwaitAnswer(display, LoopClock::now() + StartUpPatience)) {
    case Answer::Given: break;
    case Answer::Signal: throw EndedBySignal{};
    case Answer::None: throw std::runtime_error("the compositor did not answer");
    case Answer::Lost: throw std::runtime_error("the Wayland display closed the connection");
  }
  if (seat_) Ask(milliseconds);
}

IdleProtocols::~IdleProtocols() {
  if (notification_) ext_idle_notification_v1_destroy(notification_);
  if (kdeTimeout_) org_kde_kwin_idle_timeout_release(kdeTimeout_);
  if (notifier_) ext_idle_notifier_v1_destroy(notifier_);
  // org_kde_kwin_idle has no destructor request.
  if (kdeIdle_) org_kde_kwin_idle_destroy(kdeIdle_);
  if (seat_) wl_seat_destroy(seat_);
  if (registry_) wl_registry_destroy(registry_);
}

void IdleProtocols::Ask(uint32_t milliseconds) {
  // ext_idle_notifier_v1 is the standard one; KWin offers both.
  if (notifier_) {
    notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, milliseconds, seat_);
    ext_idle_notification_v1_add_listener(notification_, &notificationListener, this);
    source_ = Source::ExtIdleNotifier;
  } else if (kdeIdle_) {
    kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, milliseconds);
    org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &kdeTimeoutListener, this);
    source_ = Source::KdeIdle;
  }
}

void IdleProtocols::Rearm(uint32_t milliseconds) {
  // Neither protocol changes a notification's time: the old one goes, a new one counts from the
  // seat's last input, as the first did.
  if (notification_) ext_idle_notification_v1_destroy(notification_);
  if (kdeTimeout_) org_kde_kwin_idle_timeout_release(kdeTimeout_);
  notification_ = nullptr;
  kdeTimeout_ = nullptr;
  if (seat_) Ask(milliseconds);
}

void IdleProtocols::Global(uint32_t name, const char* interface, uint32_t) {
  if (Is(interface, ext_idle_notifier_v1_interface) && !notifier_) {
    notifier_ = static_cast<ext_idle_notifier_v1*>(
        wl_registry_bind(registry_, name, &ext_idle_notifier_v1_interface, 1));
  } else if (Is(interface, org_kde_kwin_idle_interface) && !kdeIdle_) {
    kdeIdle_ = static_cast<org_kde_kwin_idle*>(
        wl_registry_bind(registry_, name, &org_kde_kwin_idle_interface, 1));
  } else if (Is(interface, wl_seat_interface) && !seat_) {
    seat_ = static_cast<wl_seat*>(wl_registry_bind(registry_, name, &wl_seat_interface, 1));
    wl_seat_add_listener(seat_, &seatListener, this);
  }
}

}  // namespace mirukiwa
