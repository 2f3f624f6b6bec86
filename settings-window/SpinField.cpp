// The settings window's spin fields; see SpinField.h.
#include "SpinField.h"

#include <algorithm>
#include <clocale>
#include <string>

namespace mirukiwa {
namespace {

std::wstring WideOf(const char* utf8) {
  std::wstring wide;
  glong length = 0;
  if (gunichar* chars = g_utf8_to_ucs4(utf8, -1, nullptr, &length, nullptr)) {
    for (glong i = 0; i < length; ++i) wide += static_cast<wchar_t>(chars[i]);
    g_free(chars);
  }
  return wide;
}

wchar_t LocaleDecimalSeparator() {
  const char* point = std::localeconv()->decimal_point;
  return point && point[0] && !point[1] ? static_cast<wchar_t>(point[0]) : L'.';
}

}  // namespace

SpinField::SpinField(const Setting& setting)
    : limits_{setting.minimum, setting.maximum, setting.step} {
  GtkAdjustment* adjustment = gtk_adjustment_new(setting.defaultValue, setting.minimum,
                                                 setting.maximum, setting.step, setting.step, 0);
  spin_ = gtk_spin_button_new(adjustment, 0, 0);
  GtkSpinButton* spin = GTK_SPIN_BUTTON(spin_);
  gtk_spin_button_set_numeric(spin, FALSE);
  gtk_spin_button_set_update_policy(spin, GTK_UPDATE_ALWAYS);
  gtk_editable_set_width_chars(GTK_EDITABLE(spin_), 5);
  g_signal_connect(spin_, "input", G_CALLBACK(Input), this);
  g_signal_connect(spin_, "output", G_CALLBACK(Output), this);
  // The text itself is the spin button's inner text widget, whose editable signals these are.
  GtkEditable* text = gtk_editable_get_delegate(GTK_EDITABLE(spin_));
  g_signal_connect(text, "insert-text", G_CALLBACK(InsertText), this);
  g_signal_connect(text, "changed", G_CALLBACK(Changed), this);
}

int32_t SpinField::Value() {
  gtk_spin_button_update(GTK_SPIN_BUTTON(spin_));
  return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spin_));
}

void SpinField::SetValue(int64_t value) {
  keepText_ = false;
  const std::wstring text = SpinTextFor(value, limits_);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin_), SpinValueOf(text, limits_));
}

int SpinField::Input(GtkSpinButton* spin, double* value, SpinField* self) {
  const std::wstring text = WideOf(gtk_editable_get_text(GTK_EDITABLE(spin)));
  // Only a number out of range is written over, with its limit; any other text stays as typed
  // and stands for its value (the minimum where it does not convert).
  self->keepText_ = !SpinExitText(text, self->limits_).has_value();
  *value = SpinValueOf(text, self->limits_);
  return TRUE;
}

gboolean SpinField::Output(GtkSpinButton*, SpinField* self) {
  if (!self->keepText_) return FALSE;
  self->keepText_ = false;
  return TRUE;
}

void SpinField::InsertText(GtkEditable* editable, const char* text, int length, int*, SpinField*) {
  // One character is a key typed, which the dialog filters; a longer text is a paste (or an
  // input method's composition), which it takes as it is.
  const char* end = text + (length < 0 ? std::char_traits<char>::length(text) : length);
  if (g_utf8_strlen(text, end - text) != 1) return;
  if (SpinAcceptsChar(static_cast<wchar_t>(g_utf8_get_char(text)), LocaleDecimalSeparator())) {
    return;
  }
  gtk_widget_error_bell(GTK_WIDGET(editable));
  g_signal_stop_emission_by_name(editable, "insert-text");
}

void SpinField::Changed(GtkEditable* editable, SpinField* self) {
  if (!self->OnChange) return;
  const int32_t value = SpinValueOf(WideOf(gtk_editable_get_text(editable)), self->limits_);
  self->OnChange(std::clamp(value, self->limits_.minimum, self->limits_.maximum));
}

}  // namespace mirukiwa
