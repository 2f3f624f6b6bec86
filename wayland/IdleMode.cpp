// The idle mode's source, its shows and hides, and its wrapper round the client's loop steps.
#include "IdleMode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace mirukiwa {

namespace {

// A lock that cannot be used is said once, in the program's own line.
void SayNotice(const SingleCopy& lock, bool& said) {
  if (said || lock.Notice().empty()) return;
  std::fprintf(stderr, "mirukiwa-wayland: %s\n", lock.Notice().c_str());
  said = true;
}

}  // namespace

IdleMode::IdleMode(Client& client, FramePacer& pacer, int32_t seconds)
    : client_(client), pacer_(pacer), lock_("mirukiwa-wayland-idle.lock"), seconds_(seconds) {
  bool said = false;
  SayNotice(lock_, said);
  if (AnotherRunning()) return;
  const uint32_t milliseconds = static_cast<uint32_t>(seconds) * 1000;
  protocols_ = std::make_unique<IdleProtocols>(client.Display(), milliseconds, [this] { Idled(); });
  if (protocols_->Which() == IdleProtocols::Source::None) {
    mutter_ = std::make_unique<MutterIdleMonitor>(milliseconds, [this] { Idled(); });
    overview_ = std::make_unique<ShellOverview>(mutter_->Bus());
  }
}

IdleMode::~IdleMode() {
  if (overview_) overview_->PutBack();
}

std::string IdleMode::SourceName() const {
  if (mutter_) return "org.gnome.Mutter.IdleMonitor";
  switch (protocols_ ? protocols_->Which() : IdleProtocols::Source::None) {
    case IdleProtocols::Source::ExtIdleNotifier: return "ext_idle_notifier_v1";
    case IdleProtocols::Source::KdeIdle: return "org_kde_kwin_idle";
    case IdleProtocols::Source::None: break;
  }
  return "none";
}

void IdleMode::Idled() {
  if (client_.Showing()) return;
  retryAt_ = NoTick;
  if (overview_) {
    overview_->Leave([this] { ShowSaver(); });
  } else {
    ShowSaver();
  }
}

void IdleMode::ShowSaver() {
  if (client_.Showing()) return;
  // A saver started apart is on the screen already.
  saverLock_.emplace("mirukiwa-wayland.lock");
  SayNotice(*saverLock_, saverNoticeSaid_);
  if (saverLock_->Result() == SingleCopy::State::Running) {
    saverLock_.reset();
    return;
  }
  if (reread_) {
    const HackOptions options = reread_();
    client_.SetCount(options.count);
    pacer_.SetPeriod(std::chrono::milliseconds(options.speed));
  }
  pacer_.Restart(LoopClock::now());
  client_.Show();
}

bool IdleMode::SaverEnded() {
  // A surface that failed ends the program, as it ends the plain one.
  if (!client_.Showing() || !client_.Failure().empty()) return false;
  const bool unseen = client_.EndedUnseen();
  client_.Hide();
  saverLock_.reset();
  if (overview_) overview_->PutBack();
  if (unseen) {
    retryAt_ = LoopClock::now() + retryAfter_;
    retryAfter_ = std::min(retryAfter_ * 2, std::chrono::seconds(UnseenRetryMost));
  } else {
    retryAfter_ = UnseenRetryFirst;
  }
  if (reread_) WaitFor(reread_().idleSeconds.value_or(seconds_));
  return true;
}

void IdleMode::Retry() {
  retryAt_ = NoTick;
  // Mutter answers whether the seat is still idle; the protocols have said so already.
  if (mutter_) {
    mutter_->Retry();
  } else if (protocols_ && protocols_->Idle()) {
    Idled();
  }
}

void IdleMode::WaitFor(int32_t seconds) {
  if (seconds == seconds_) return;
  seconds_ = seconds;
  const uint32_t milliseconds = static_cast<uint32_t>(seconds) * 1000;
  if (mutter_) {
    mutter_->Rearm(milliseconds);
  } else if (protocols_) {
    protocols_->Rearm(milliseconds);
  }
}

LoopHooks IdleMode::Hooks(LoopHooks client) {
  const size_t own = client.watched.size();
  LoopHooks hooks;
  hooks.watched = client.watched;
  if (mutter_) hooks.watched.push_back({mutter_->Fd(), POLLIN, 0});
  // The bus first: a show it starts is then flushed by the client's step.
  hooks.beforePoll = [this, own, step = client.beforePoll](std::span<pollfd> watched) {
    if (mutter_) {
      if (!mutter_->Process()) return LoopStep::Fail;
      watched[own].events = mutter_->Events();
    }
    for (;;) {
      const LoopStep result = step(watched.first(own));
      if (result != LoopStep::Stop || !SaverEnded()) return result;
    }
  };
  hooks.onReadable = [this, own, step = client.onReadable](std::span<const pollfd> watched) {
    LoopStep result = step(watched.first(own));
    if (result == LoopStep::Stop && SaverEnded()) result = LoopStep::Continue;
    if (result != LoopStep::Continue) return result;
    if (mutter_ && !mutter_->Process()) return LoopStep::Fail;
    return LoopStep::Continue;
  };
  // Hidden, nothing is due but what the bus itself waits for, and a show that tries again.
  hooks.nextDue = [this, due = client.nextDue] {
    const LoopClock::time_point frame = client_.Showing() ? due() : retryAt_;
    return mutter_ ? std::min(frame, mutter_->Due()) : frame;
  };
  hooks.tick = [this, due = client.nextDue, tick = client.tick](LoopClock::time_point now) {
    if (!client_.Showing() && now >= retryAt_) Retry();
    if (!client_.Showing() || now < due()) return LoopStep::Continue;
    // A tick may end the saver too (the keyboard never came to it).
    const LoopStep result = tick(now);
    return result == LoopStep::Stop && SaverEnded() ? LoopStep::Continue : result;
  };
  return hooks;
}

}  // namespace mirukiwa
