// Unit2: the settings dialog TForm2. It shows the number of UFOs and the frame interval from the
// settings file in two spin edits, writes them back when the set button is pressed and closes;
// cancel and the close box close it without writing.
#pragma once

#include <windows.h>

#include <string>

#include "Form.h"
#include "SpinEdit.h"

namespace mirukiwa {

class TForm2 : public Form {
 public:
  // The dialog for the settings file beside the running module.
  TForm2();
  // The dialog for the settings file at `settingsPath`.
  explicit TForm2(std::wstring settingsPath);
  ~TForm2() override;

  const std::wstring& SettingsPath() const { return settingsPath_; }

  // Event handlers.
  void FormCreate();
  void Button2Click();
  void Button1Click();
  void SpinEdit1Change();
  void SpinEdit2Change();

  void Show() override;
  bool PreTranslateMessage(MSG& message) override;

  SpinEdit SpinEdit1;
  SpinEdit SpinEdit2;
  // The other controls' windows (nullptr until the form's window exists).
  HWND Label1() const { return label1_; }
  HWND Label2() const { return label2_; }
  HWND Label3() const { return label3_; }
  HWND Label4() const { return label4_; }
  HWND Button1() const { return button1_; }
  HWND Button2() const { return button2_; }

  // The dots per inch the layout and fonts are scaled to.
  UINT LayoutDpi() const { return layoutDpi_; }

 protected:
  void CreateParams(CreateParamsRecord& params) const override;
  LRESULT Command(WORD id, WORD code, HWND control) override;
  LRESULT OtherMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateControls();
  void Layout(UINT dpi);
  RECT Scaled(const RECT& bounds96) const;
  void FitClientTo(UINT dpi);
  HWND FocusTarget() const;
  LRESULT Activate(WPARAM wParam, LPARAM lParam);
  LRESULT DpiChanged(WPARAM wParam, LPARAM lParam);

  std::wstring settingsPath_;
  HWND label1_ = nullptr;
  HWND label2_ = nullptr;
  HWND label3_ = nullptr;
  HWND label4_ = nullptr;
  HWND button1_ = nullptr;
  HWND button2_ = nullptr;
  Font formFont_;
  Font controlFont_;
  UINT layoutDpi_ = 96;
  // The control that had the focus when the dialog was last deactivated; it gets it back.
  HWND lastFocus_ = nullptr;
};

extern TForm2* Form2;

}  // namespace mirukiwa
