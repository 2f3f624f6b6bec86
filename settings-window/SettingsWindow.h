// The settings window: the user's settings file in three spin fields (the count and the frame
// interval with the Windows dialog's limits and rules, and the Wayland saver's idle time), the
// live preview, the desktop's own blank and lock with a warning when the idle time would not
// come before them, the switch of the Wayland saver's idle start where there is one, and the
// set and cancel buttons: set writes the file and closes, cancel and the close box close
// without writing, and a refused write is shown in the window, which stays open.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>

#include "DesktopBlank.h"
#include "FlockPreview.h"
#include "SpinField.h"
#include "UserSettings.h"

namespace mirukiwa {

class SettingsWindow {
 public:
  SettingsWindow(std::string settingsPath, const UserSettings& settings,
                 std::optional<DesktopBlank> blank, std::optional<bool> idleStart);
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;

  GtkWindow* Window() const { return window_; }
  // Shows the window with the set button focused, as the Windows dialog opens: Enter right away
  // writes the values and closes.
  void Present();

 private:
  GtkWidget* FieldsGrid();
  GtkWidget* DesktopBlankBox();
  GtkWidget* IdleStartRow(bool on);
  GtkWidget* ButtonRow();
  void SetClicked();
  void IdleChanged(int32_t minutes);
  void IdleStartToggled(bool on);

  std::string settingsPath_;
  std::optional<int32_t> fileIdleMinutes_;
  // The idle time shown when the file has none: written only when the user changes it, so that
  // an untouched file keeps following the desktop's blank.
  int32_t defaultIdleMinutes_;
  std::optional<DesktopBlank> blank_;
  SpinField count_;
  SpinField speed_;
  SpinField idle_;
  FlockPreview preview_;
  GtkWindow* window_ = nullptr;
  GtkWidget* warning_ = nullptr;
  GtkWidget* failure_ = nullptr;
  GtkWidget* switch_ = nullptr;
  GtkWidget* set_ = nullptr;
  bool switchSetting_ = false;
};

}  // namespace mirukiwa
