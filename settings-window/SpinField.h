// A field of the settings window: GTK's spin button, with the value rules of the Windows
// dialog's spin edit (SpinEditValue.h) where the spin button's own differ:
//   - the value of the text is the integer rule's (hexadecimal forms among them), or the field's
//     minimum when the text does not convert, where GTK would read a decimal fraction and put
//     back the last value;
//   - the text is left as typed when the field loses the focus unless it is a number out of
//     range (text that does not convert counts as the minimum), where GTK would write the
//     value's plain text, or the last value, over it;
//   - typing takes only the signs, the digits and the locale's decimal separator, where GTK's
//     numeric mode would refuse a sign after the first place.
// GTK's own rules match the dialog's otherwise: the steps go through the clamped setter and stop
// at the limits, a value out of range gives the nearest limit when the field loses the focus,
// and a field reached by Tab has its whole text selected.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>

#include "SettingsTable.h"
#include "SpinEditValue.h"

namespace mirukiwa {

class SpinField {
 public:
  explicit SpinField(const Setting& setting);
  SpinField(const SpinField&) = delete;
  SpinField& operator=(const SpinField&) = delete;

  GtkWidget* Widget() const { return spin_; }
  // The value as the dialog stores it: the text read as the focus leaving the field reads it
  // (a number out of range gives its limit, text that does not convert the minimum).
  int32_t Value();
  // Writes the value's text, clamped to the limits.
  void SetValue(int64_t value);

  // On every change of the text: the value the text stands for, within the limits (what the
  // field would store if the focus left it now).
  std::function<void(int32_t)> OnChange;

 private:
  static int Input(GtkSpinButton* spin, double* value, SpinField* self);
  static gboolean Output(GtkSpinButton* spin, SpinField* self);
  static void InsertText(GtkEditable* editable, const char* text, int length, int* position,
                         SpinField* self);
  static void Changed(GtkEditable* editable, SpinField* self);

  SpinLimits limits_;
  GtkWidget* spin_;
  // The last update read text that stays as typed: the value it gives is not written over it.
  bool keepText_ = false;
};

}  // namespace mirukiwa
