// The desktop's own blank and lock, where they can be read: GNOME's through GSettings
// (org.gnome.desktop.session idle-delay, org.gnome.desktop.screensaver lock-enabled and
// lock-delay), KDE Plasma's from its screen locker's and PowerDevil's settings files. The saver
// must show before the blank, since the desktop's shield or locker takes the keyboard and so
// ends it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mirukiwa {

struct DesktopBlank {
  std::string desktop;  // "GNOME" or "KDE Plasma", for the settings window to name
  // Seconds of idle time after which the desktop blanks or shields the screen; nothing when it
  // never does.
  std::optional<int32_t> blankSeconds;
  // Seconds of idle time after which the desktop locks; nothing when it never does.
  std::optional<int32_t> lockSeconds;
};

// The current desktop's blank and lock, or nothing where neither GNOME's nor KDE's settings can
// be read.
std::optional<DesktopBlank> ReadDesktopBlank();

// The idle time to use when the settings file gives none: one minute before the desktop's blank
// where that blank is known and at least two minutes away, else 5 minutes.
int32_t DefaultIdleSeconds(const std::optional<DesktopBlank>& blank);

}  // namespace mirukiwa
