// The overview's property, read and set over sd-bus.
#include "ShellOverview.h"

#include <systemd/sd-bus.h>

namespace mirukiwa {

namespace {

constexpr const char* ShellName = "org.gnome.Shell";
constexpr const char* ShellPath = "/org/gnome/Shell";
constexpr const char* Properties = "org.freedesktop.DBus.Properties";
constexpr const char* Active = "OverviewActive";

ShellOverview* Of(void* data) {
  return static_cast<ShellOverview*>(data);
}

}  // namespace

ShellOverview::~ShellOverview() {
  sd_bus_slot_unref(asked_);
}

void ShellOverview::Leave(std::function<void()> then) {
  then_ = std::move(then);
  asked_ = sd_bus_slot_unref(asked_);
  const auto answered = [](sd_bus_message* reply, void* data, sd_bus_error*) {
    Of(data)->ActiveAnswered(reply);
    return 0;
  };
  if (sd_bus_call_method_async(bus_, &asked_, ShellName, ShellPath, Properties, "Get", answered,
                               this, "ss", ShellName, Active) < 0) {
    asked_ = nullptr;
    then_();
  }
}

void ShellOverview::ActiveAnswered(sd_bus_message* reply) {
  asked_ = sd_bus_slot_unref(asked_);
  int active = 0;
  if (sd_bus_message_is_method_error(reply, nullptr) ||
      sd_bus_message_read(reply, "v", "b", &active) < 0) {
    then_();
    return;
  }
  before_ = active ? Before::Shown : Before::Hidden;
  if (!active) {
    then_();
    return;
  }
  Set(false, true);
}

void ShellOverview::LeftAnswered() {
  asked_ = sd_bus_slot_unref(asked_);
  // Set off or not, the saver shows: at worst as before, in the overview.
  then_();
}

void ShellOverview::PutBack() {
  if (before_ == Before::Unknown) return;
  const bool shown = before_ == Before::Shown;
  before_ = Before::Unknown;
  // A show still waiting for its answers is past: nothing of it is to run.
  asked_ = sd_bus_slot_unref(asked_);
  Set(shown, false);
}

void ShellOverview::Set(bool active, bool answer) {
  const auto answered = [](sd_bus_message*, void* data, sd_bus_error*) {
    Of(data)->LeftAnswered();
    return 0;
  };
  sd_bus_message* call = nullptr;
  // The value is a variant of one boolean.
  const bool made =
      sd_bus_message_new_method_call(bus_, &call, ShellName, ShellPath, Properties, "Set") >= 0 &&
      sd_bus_message_append(call, "ssv", ShellName, Active, "b", static_cast<int>(active)) >= 0 &&
      (answer || sd_bus_message_set_expect_reply(call, 0) >= 0);
  const bool sent = made && (answer ? sd_bus_call_async(bus_, &asked_, call, answered, this, 0)
                                    : sd_bus_send(bus_, call, nullptr)) >= 0;
  sd_bus_message_unref(call);
  if (!sent && answer) {
    asked_ = nullptr;
    then_();
  }
}

}  // namespace mirukiwa
