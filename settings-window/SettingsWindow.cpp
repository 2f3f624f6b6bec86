// The settings window's widgets and its set and cancel handlers.
#include "SettingsWindow.h"

#include <libintl.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "IdleStart.h"

// Builds the settings window from fields, a preview and optional desktop and idle start parts,
// then carries changes between them. Edits in the fields flow through their OnChange callbacks to
// the preview and to the idle time warning, while the set button reads the fields again and writes
// the settings file. The switch acts at once through SetIdleStart, apart from the set button.
// Failures of both share one hidden label at the bottom. Texts are looked up as the widgets are
// made, so the catalog must be chosen before the constructor runs.
#define _(text) gettext(text)

namespace mirukiwa {
namespace {

constexpr int PreviewWidth = 320;
constexpr int PreviewHeight = 200;
constexpr int Spacing = 12;

// printf-style text from a catalog's format, owned by the caller as a std::string.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  // The arguments go through C varargs, so callers pass plain ints and C strings. A translation
  // must keep the conversions of the original text, since it is the format here.
  char* text = g_strdup_printf(format, args...);
  std::string owned = text;
  g_free(text);
  return owned;
}

// Whole minutes are shown as minutes and anything else as seconds: 300 gives 5 minutes, while 90
// stays 90 seconds. ngettext picks the plural form for catalogs that have one.
std::string DurationText(int32_t seconds) {
  if (seconds % 60 == 0) {
    const int minutes = seconds / 60;
    return Format(ngettext("%d 分", "%d 分", static_cast<unsigned long>(minutes)), minutes);
  }
  return Format(ngettext("%d 秒", "%d 秒", static_cast<unsigned long>(seconds)), seconds);
}

// What the desktop does when, in two sentences: its blank, then its lock.
std::string BlankText(const DesktopBlank& blank) {
  const char* desktop = blank.desktop.c_str();
  // The temporary string from DurationText lives until the full expression ends, so its c_str() is
  // still valid while Format copies it.
  std::string text = blank.blankSeconds ? Format(_("%s は %s で画面を消します。"), desktop,
                                                 DurationText(*blank.blankSeconds).c_str())
                                        : Format(_("%s は画面を消しません。"), desktop);
  text += blank.lockSeconds
              ? Format(_("%s でロックします。"), DurationText(*blank.lockSeconds).c_str())
              : std::string(_("ロックはしません。"));
  return text;
}

GtkWidget* Label(const char* text, float xalign) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_xalign(GTK_LABEL(label), xalign);
  return label;
}

// A paragraph of the window: wrapped to the window's width rather than widening it.
GtkWidget* Paragraph(const std::string& text) {
  GtkWidget* label = Label(text.c_str(), 0);
  gtk_label_set_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 40);
  return label;
}

}  // namespace

// Members are initialized in the header's order, so defaultIdleMinutes_ is worked out from `blank`
// before blank_ moves it away. The division rounds down, 299 seconds to 4 minutes, and a result
// below the field's minimum is raised to it.
SettingsWindow::SettingsWindow(std::string settingsPath, const UserSettings& settings,
                               std::optional<DesktopBlank> blank, std::optional<bool> idleStart)
    : settingsPath_(std::move(settingsPath)),
      fileIdleMinutes_(settings.idleMinutes),
      defaultIdleMinutes_(std::max(DefaultIdleSeconds(blank) / 60, IdleSetting.minimum)),
      blank_(std::move(blank)),
      count_(CountSetting),
      speed_(SpeedSetting),
      idle_(IdleSetting),
      preview_(PreviewWidth, PreviewHeight, DayTime()) {
  window_ = GTK_WINDOW(gtk_window_new());
  gtk_window_set_title(window_, _("UFOの数と表示速度の設定"));
  gtk_window_set_resizable(window_, FALSE);
  gtk_window_set_icon_name(window_, "mirukiwa-settings");

  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, Spacing);
  gtk_widget_set_margin_start(content, Spacing);
  gtk_widget_set_margin_end(content, Spacing);
  gtk_widget_set_margin_top(content, Spacing);
  gtk_widget_set_margin_bottom(content, Spacing);
  GtkWidget* preview = preview_.Widget();
  gtk_widget_set_halign(preview, GTK_ALIGN_CENTER);
  gtk_accessible_update_property(GTK_ACCESSIBLE(preview), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 _("プレビュー"), -1);
  gtk_box_append(GTK_BOX(content), preview);
  gtk_box_append(GTK_BOX(content), FieldsGrid());
  // DesktopBlankBox dereferences blank_, so it is called only when there is one. Otherwise
  // warning_ stays null, which IdleChanged checks.
  if (blank_) gtk_box_append(GTK_BOX(content), DesktopBlankBox());
  // The optional decides whether there is a row at all, and the bool inside it how the switch
  // starts: a unit that is off still gets its switch.
  if (idleStart) gtk_box_append(GTK_BOX(content), IdleStartRow(*idleStart));
  failure_ = Paragraph("");
  gtk_widget_add_css_class(failure_, "error");
  gtk_widget_set_visible(failure_, FALSE);
  gtk_box_append(GTK_BOX(content), failure_);
  gtk_box_append(GTK_BOX(content), ButtonRow());
  gtk_window_set_child(window_, content);

  // The values go in once every field exists, so that each change reaches the preview and the
  // warning.
  count_.OnChange = [this](int32_t count) { preview_.SetCount(count); };
  speed_.OnChange = [this](int32_t interval) { preview_.SetInterval(interval); };
  idle_.OnChange = [this](int32_t minutes) { IdleChanged(minutes); };
  count_.SetValue(settings.count);
  speed_.SetValue(settings.speed);
  idle_.SetValue(settings.idleMinutes.value_or(defaultIdleMinutes_));
  // A field set to the value it already holds may report no change, so the preview and the warning
  // are given their first values directly.
  preview_.SetCount(count_.Value());
  preview_.SetInterval(speed_.Value());
  IdleChanged(idle_.Value());
}

GtkWidget* SettingsWindow::FieldsGrid() {
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), Spacing / 2);
  gtk_grid_set_column_spacing(GTK_GRID(grid), Spacing);
  gtk_widget_set_halign(grid, GTK_ALIGN_CENTER);
  const struct {
    const char* name;
    SpinField& field;
    const char* unit;
  } rows[] = {{_("UFO の数"), count_, _("台")},
              {_("描画速度"), speed_, _("ミリ秒")},
              {_("待ち時間"), idle_, _("分")}};
  int row = 0;
  for (const auto& [name, field, unit] : rows) {
    GtkWidget* label = Label(name, 0);
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), field.Widget());
    gtk_grid_attach(GTK_GRID(grid), label, 0, row, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), field.Widget(), 1, row, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), Label(unit, 0), 2, row, 1, 1);
    ++row;
  }
  return grid;
}

GtkWidget* SettingsWindow::DesktopBlankBox() {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, Spacing / 2);
  gtk_box_append(GTK_BOX(box), Paragraph(BlankText(*blank_)));
  warning_ =
      Paragraph(_("待ち時間がデスクトップの画面の消灯より短くないので、セーバーは表示さ"
                  "れません。待ち時間を短くするか、デスクトップの設定で消灯を遅くしてく"
                  "ださい。"));
  gtk_widget_add_css_class(warning_, "warning");
  gtk_widget_set_visible(warning_, FALSE);
  gtk_box_append(GTK_BOX(box), warning_);
  return box;
}

GtkWidget* SettingsWindow::IdleStartRow(bool on) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, Spacing);
  GtkWidget* label = Label(_("待ち時間が過ぎたらセーバーを表示する"), 0);
  gtk_widget_set_hexpand(label, TRUE);
  switch_ = gtk_switch_new();
  // The state is recorded and shown before the signal is connected, so opening the window does not
  // run systemctl.
  switchSetting_ = on;
  gtk_switch_set_active(GTK_SWITCH(switch_), on);
  gtk_widget_set_valign(switch_, GTK_ALIGN_CENTER);
  // The relation takes a list of widgets ended by the null pointer; the -1 then ends the list of
  // relations.
  gtk_accessible_update_relation(GTK_ACCESSIBLE(switch_), GTK_ACCESSIBLE_RELATION_LABELLED_BY,
                                 label, nullptr, -1);
  g_signal_connect_swapped(
      switch_, "notify::active", G_CALLBACK(+[](SettingsWindow* self) {
        self->IdleStartToggled(gtk_switch_get_active(GTK_SWITCH(self->switch_)));
      }),
      this);
  gtk_box_append(GTK_BOX(row), label);
  gtk_box_append(GTK_BOX(row), switch_);
  return row;
}

GtkWidget* SettingsWindow::ButtonRow() {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, Spacing);
  gtk_widget_set_halign(row, GTK_ALIGN_END);
  gtk_box_set_homogeneous(GTK_BOX(row), TRUE);
  GtkWidget* set = set_ = gtk_button_new_with_label(_("設　定"));
  GtkWidget* cancel = gtk_button_new_with_label(_("キャンセル"));
  g_signal_connect_swapped(set, "clicked",
                           G_CALLBACK(+[](SettingsWindow* self) { self->SetClicked(); }), this);
  // The swapped connection hands window_ to gtk_window_destroy as its first argument, so window_
  // must exist before this row is built.
  g_signal_connect_swapped(cancel, "clicked", G_CALLBACK(gtk_window_destroy), window_);
  gtk_box_append(GTK_BOX(row), set);
  gtk_box_append(GTK_BOX(row), cancel);
  return row;
}

void SettingsWindow::Present() {
  gtk_window_present(window_);
  gtk_widget_grab_focus(set_);
}

void SettingsWindow::SetClicked() {
  UserSettings settings;
  settings.count = count_.Value();
  settings.speed = speed_.Value();
  const int32_t idle = idle_.Value();
  // A time already in the file is always written back. Without one, a default of 4 left at 4 is
  // not written, but 5 is.
  if (fileIdleMinutes_ || idle != defaultIdleMinutes_) settings.idleMinutes = idle;
  // The exception is caught here because it must not unwind through GTK's C signal code. The early
  // return keeps the window and the typed values.
  try {
    WriteUserSettings(settingsPath_, settings);
  } catch (const std::exception&) {
    gtk_label_set_text(GTK_LABEL(failure_),
                       Format(_("%s に書き込めません"), settingsPath_.c_str()).c_str());
    gtk_widget_set_visible(failure_, TRUE);
    return;
  }
  gtk_window_destroy(window_);
}

void SettingsWindow::IdleChanged(int32_t minutes) {
  if (!warning_) return;
  const std::optional<int32_t> takesOver = DesktopTakesOver(blank_);
  // Equal times count as too late: against a desktop time of 300 seconds, 5 minutes shows the
  // warning and 4 minutes hides it. The product is taken in 64 bits so that it cannot overflow,
  // and no desktop time hides the warning.
  gtk_widget_set_visible(warning_, takesOver && int64_t{minutes} * 60 >= *takesOver);
}

void SettingsWindow::IdleStartToggled(bool on) {
  // Stops the notification raised when the failure callback puts the switch back, which would
  // otherwise start another systemctl run.
  if (on == switchSetting_) return;
  switchSetting_ = on;
  // The switch stays insensitive until the callback comes, so the user cannot start a second
  // change while one is running.
  gtk_widget_set_sensitive(switch_, FALSE);
  SetIdleStart(on, [this, on](const std::string& failure) {
    gtk_widget_set_sensitive(switch_, TRUE);
    if (failure.empty()) return;
    // Back to what the user manager still has, with its reason.
    switchSetting_ = !on;
    // switchSetting_ has to be restored before this call, since setting the switch re-enters
    // IdleStartToggled at once.
    gtk_switch_set_active(GTK_SWITCH(switch_), !on);
    gtk_label_set_text(GTK_LABEL(failure_),
                       Format(_("systemctl が失敗しました: %s"), failure.c_str()).c_str());
    gtk_widget_set_visible(failure_, TRUE);
  });
}

}  // namespace mirukiwa
