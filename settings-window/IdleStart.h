// The Wayland saver's start after the idle time: its systemd user unit, turned on and off with
// `systemctl --user enable --now` and `disable --now`, as the README's command does. Offered
// only in a Wayland session (WAYLAND_DISPLAY) whose user manager answers on the session bus,
// since the unit runs nowhere else.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

namespace mirukiwa {

inline constexpr char IdleStartUnit[] = "mirukiwa-wayland.service";

// Whether the unit is on ("enabled"), from the user manager; nothing when this is no Wayland
// session or no user manager answers.
std::optional<bool> IdleStartState();

// Runs systemctl with its fixed arguments, without a shell, and calls `done` with systemctl's
// message when it fails (empty when it succeeded).
void SetIdleStart(bool on, std::function<void(const std::string& failure)> done);

}  // namespace mirukiwa
