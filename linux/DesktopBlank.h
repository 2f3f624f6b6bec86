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
// be read. The desktop is the one $XDG_CURRENT_DESKTOP names: GNOME's settings may be installed
// on any desktop, and count only in its own session.
std::optional<DesktopBlank> ReadDesktopBlank();

// The idle time after which the desktop first takes the screen: the earlier of its blank and its
// lock (either takes the keyboard, which ends the saver), or nothing where it does neither.
std::optional<int32_t> DesktopTakesOver(const std::optional<DesktopBlank>& blank);

// The idle time to use when the settings file gives none: one minute before the desktop's blank
// (or its lock, where that comes first: either takes the keyboard) where that is known and at
// least two minutes away, else 5 minutes.
int32_t DefaultIdleSeconds(const std::optional<DesktopBlank>& blank);

// GNOME's from its settings: the shield after idle-delay seconds (0 is never), the lock
// lock-delay seconds after the shield where lock-enabled.
DesktopBlank GnomeBlank(uint32_t idleDelay, bool lockEnabled, uint32_t lockDelay);

// KDE Plasma's from the texts of its screen locker's kscreenlockerrc ([Daemon] Autolock and
// Timeout in minutes) and PowerDevil's powermanagementprofilesrc ([AC][DPMSControl] idleTime in
// seconds, the screen turned off), each nothing when the file is missing: the locker's own
// defaults then hold (a lock after 5 minutes), and PowerDevil, which writes its file at its
// first start, turns nothing off.
DesktopBlank KdeBlank(const std::optional<std::string>& screenLocker,
                      const std::optional<std::string>& powerManagement);

}  // namespace mirukiwa
