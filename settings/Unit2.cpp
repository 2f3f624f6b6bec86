// Unit2: the settings dialog. Its stored form (frame, caption, size, position, fonts and the
// eight controls) is laid out for 96 dots per inch and scaled to the dots per inch of the
// monitor it opens on, and again when it is moved to a monitor of another scale.
#include "Unit2.h"

#include <algorithm>
#include <array>
#include <utility>

#include "Application.h"
#include "Dpi.h"
#include "SettingsFile.h"
#include "SettingsTable.h"
#include "WindowClass.h"

namespace mirukiwa {

TForm2* Form2 = nullptr;

namespace {

constexpr wchar_t FormCaption[] = L"UFOの数と表示速度の設定";
constexpr wchar_t FontFace[] = L"ＭＳ Ｐゴシック";
constexpr int FormFontHeight = 12;
constexpr int ControlFontHeight = 15;
constexpr POINT FormPosition96{306, 104};
constexpr SIZE ClientSize96{219, 144};

enum ControlId : int {
  IdButton2 = 100,
  IdButton1,
  IdSpinEdit1,
  IdSpinEdit2,
  IdLabel1,
  IdLabel2,
  IdLabel3,
  IdLabel4,
};

// Left, top, right, bottom at 96 dots per inch.
constexpr RECT Label1Bounds{20, 20, 20 + 64, 20 + 15};
constexpr RECT Label2Bounds{20, 60, 20 + 60, 60 + 15};
constexpr RECT Label3Bounds{170, 20, 170 + 15, 20 + 15};
constexpr RECT Label4Bounds{170, 60, 170 + 36, 60 + 15};
constexpr RECT SpinEdit1Bounds{112, 16, 112 + 49, 16 + 24};
constexpr RECT SpinEdit2Bounds{112, 56, 112 + 49, 56 + 24};
constexpr RECT Button2Bounds{16, 104, 16 + 75, 104 + 25};
constexpr RECT Button1Bounds{112, 104, 112 + 75, 104 + 25};

constexpr SpinLimits LimitsOf(const Setting& setting) {
  return {setting.minimum, setting.maximum, setting.step};
}

// The extent of a window's text in `font`: its width and the font's line height.
SIZE TextSize(HWND window, HFONT font) {
  SIZE size{};
  wchar_t text[64]{};
  const int length = GetWindowTextW(window, text, 64);
  const HDC dc = GetDC(window);
  if (!dc) return size;
  const HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  if (GetTextMetricsW(dc, &metrics)) size.cy = metrics.tmHeight;
  SIZE extent{};
  if (GetTextExtentPoint32W(dc, text, length, &extent)) size.cx = extent.cx;
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size;
}

HWND CreateControl(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style,
                   int id) {
  const HWND control = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                                       0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr);
  if (!control) throw WindowCreationFailure();
  return control;
}

}  // namespace

TForm2::TForm2() : TForm2(SettingsFile().Path()) {}

TForm2::TForm2(std::wstring settingsPath)
    : Form(L"TForm2"),
      SpinEdit1(LimitsOf(CountSetting)),
      SpinEdit2(LimitsOf(SpeedSetting)),
      settingsPath_(std::move(settingsPath)) {
  // The stored form.
  SetBorderStyle(BorderStyle::Dialog);
  SetBorderIcons(true, false, false);
  SetPosition(mirukiwa::FormPosition::Designed);
  SetCaption(FormCaption);
  SetColor(COLOR_BTNFACE);
  SetClientSize(ClientSize96.cx, ClientSize96.cy);
  SpinEdit1.SetText(L"0");
  SpinEdit2.SetText(L"0");
  SpinEdit1.SetTextCursorIsArrow(true);
  SpinEdit1.OnChange = [this] { SpinEdit1Change(); };
  SpinEdit2.OnChange = [this] { SpinEdit2Change(); };
  try {
    FormCreate();
  } catch (...) {
    // As for every event handler: the failure goes to the standard error box, the rest of
    // FormCreate is skipped, and creation goes on.
    Application().HandleException();
  }
}

TForm2::~TForm2() {
  // The controls' windows go with the form's while their objects still live.
  DestroyHandle();
}

void TForm2::FormCreate() {
  SetCaption(FormCaption);
  SettingsFile file(settingsPath_);
  SpinEdit1.SetValue(
      file.ReadIntegerKey(CountSetting.section, CountSetting.key, CountSetting.defaultValue));
  SpinEdit2.SetValue(
      file.ReadIntegerKey(SpeedSetting.section, SpeedSetting.key, SpeedSetting.defaultValue));
}

void TForm2::Button2Click() {
  // The focus leaves the field first, so that its focus-loss clamp corrects an out-of-range
  // number before it is stored; an emptied field is then stored as its minimum.
  if (button2_ && GetFocus() != button2_) SetFocus(button2_);
  SettingsFile file(settingsPath_);
  WriteSettings(file, SpinEdit1.Value(), SpinEdit2.Value());
  Close();
}

void TForm2::Button1Click() {
  Close();
}

// Each change hides the focused field's caret once more; it stays hidden while the field keeps
// the focus.
void TForm2::SpinEdit1Change() {
  HideCaret(nullptr);
}
void TForm2::SpinEdit2Change() {
  HideCaret(nullptr);
}

void TForm2::CreateParams(CreateParamsRecord& params) const {
  Form::CreateParams(params);
  const UINT dpi = HandleAllocated() ? Dpi() : DpiAt(FormPosition96);
  RECT rect{0, 0, ScaleBy(ClientSize96.cx, dpi), ScaleBy(ClientSize96.cy, dpi)};
  AdjustWindowRectForDpi(rect, params.style, params.exStyle, dpi);
  params.x = ScaleBy(FormPosition96.x, dpi);
  params.y = ScaleBy(FormPosition96.y, dpi);
  params.width = rect.right - rect.left;
  params.height = rect.bottom - rect.top;
}

void TForm2::FitClientTo(UINT dpi) {
  // The frame as it is drawn now, whatever scale the system draws it at: the client area must
  // come out at exactly the scaled 96-dpi size.
  const HWND window = Handle();
  RECT frame{};
  RECT client{};
  GetWindowRect(window, &frame);
  GetClientRect(window, &client);
  const int width = ScaleBy(ClientSize96.cx, dpi) + (frame.right - frame.left) - client.right;
  const int height = ScaleBy(ClientSize96.cy, dpi) + (frame.bottom - frame.top) - client.bottom;
  SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm2::CreateControls() {
  const HWND window = Handle();
  // Created in the Tab order (the set button first), so the windows' order agrees with it.
  button2_ = CreateControl(window, L"BUTTON", L"設　定", WS_TABSTOP | BS_PUSHBUTTON, IdButton2);
  button1_ = CreateControl(window, L"BUTTON", L"キャンセル", WS_TABSTOP | BS_PUSHBUTTON, IdButton1);
  SpinEdit1.Create(window, IdSpinEdit1);
  SpinEdit2.Create(window, IdSpinEdit2);
  constexpr DWORD LabelStyle = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
  label1_ = CreateControl(window, L"STATIC", L"UFO の数", LabelStyle, IdLabel1);
  label2_ = CreateControl(window, L"STATIC", L"描画速度", LabelStyle, IdLabel2);
  label3_ = CreateControl(window, L"STATIC", L"台", LabelStyle, IdLabel3);
  label4_ = CreateControl(window, L"STATIC", L"ミリ秒", LabelStyle, IdLabel4);
  // The controls are made without bounds or fonts: Layout gives them both.
  const UINT dpi = Dpi();
  FitClientTo(dpi);
  Layout(dpi);
}

RECT TForm2::Scaled(const RECT& bounds96) const {
  return {ScaleBy(bounds96.left, layoutDpi_), ScaleBy(bounds96.top, layoutDpi_),
          ScaleBy(bounds96.right, layoutDpi_), ScaleBy(bounds96.bottom, layoutDpi_)};
}

void TForm2::Layout(UINT dpi) {
  layoutDpi_ = dpi;
  formFont_ = Font(FontFace, FormFontHeight, SHIFTJIS_CHARSET, dpi);
  Font controlFont(FontFace, ControlFontHeight, SHIFTJIS_CHARSET, dpi);
  const HFONT font = controlFont.Handle();
  const std::array<std::pair<HWND, RECT>, 6> controls{{{label1_, Label1Bounds},
                                                       {label2_, Label2Bounds},
                                                       {label3_, Label3Bounds},
                                                       {label4_, Label4Bounds},
                                                       {button2_, Button2Bounds},
                                                       {button1_, Button1Bounds}}};
  for (const auto& [control, bounds96] : controls) {
    RECT bounds = Scaled(bounds96);
    if (control == label1_ || control == label2_ || control == label3_ || control == label4_) {
      // Labels size themselves to their text, as the stored sizes were made: a font that
      // stands in for the stored one, or a scaled font a pixel wider, never clips a label.
      const SIZE text = TextSize(control, font);
      bounds.right = std::max<LONG>(bounds.right, bounds.left + text.cx);
      bounds.bottom = std::max<LONG>(bounds.bottom, bounds.top + text.cy);
    }
    SetWindowPos(control, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                 bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  SpinEdit1.SetBoundsAndFont(Scaled(SpinEdit1Bounds), font, dpi);
  SpinEdit2.SetBoundsAndFont(Scaled(SpinEdit2Bounds), font, dpi);
  // The old font is deleted only now that no control uses it any more.
  controlFont_ = std::move(controlFont);
  SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(formFont_.Handle()), FALSE);
}

void TForm2::Show() {
  Form::Show();
  const HWND focus = GetFocus();
  if (!focus || !IsChild(Handle(), focus)) SetFocus(FocusTarget());
}

HWND TForm2::FocusTarget() const {
  if (lastFocus_ && IsWindow(lastFocus_) && IsWindowEnabled(lastFocus_) &&
      IsWindowVisible(lastFocus_)) {
    return lastFocus_;
  }
  return button2_;
}

bool TForm2::PreTranslateMessage(MSG& message) {
  if (message.message != WM_KEYDOWN) return Form::PreTranslateMessage(message);
  const HWND focus = GetFocus();
  switch (message.wParam) {
    case VK_TAB: {
      if (GetKeyState(VK_CONTROL) < 0) return false;
      const std::array<HWND, 4> tabOrder{button2_, button1_, SpinEdit1.Handle(),
                                         SpinEdit2.Handle()};
      const bool backwards = GetKeyState(VK_SHIFT) < 0;
      size_t next = backwards ? tabOrder.size() - 1 : 0;
      for (size_t i = 0; i < tabOrder.size(); ++i) {
        if (tabOrder[i] == focus) {
          next = (i + (backwards ? tabOrder.size() - 1 : 1)) % tabOrder.size();
          break;
        }
      }
      if (tabOrder[next]) SetFocus(tabOrder[next]);
      return true;
    }
    case VK_RETURN:
      // Enter presses the focused button; in a spin edit the field's filter refuses it with a
      // beep. Neither button is a default button.
      if (focus && (focus == button1_ || focus == button2_)) {
        SendMessageW(Handle(), WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(focus), static_cast<WORD>(BN_CLICKED)),
                     reinterpret_cast<LPARAM>(focus));
        return true;
      }
      return false;
    case VK_ESCAPE:
      // Neither button is a cancel button: Escape does nothing at all.
      return true;
    default: return false;
  }
}

LRESULT TForm2::Command(WORD id, WORD code, HWND control) {
  if (SpinEdit1.Notify(control, code) || SpinEdit2.Notify(control, code)) return 0;
  if (code == BN_CLICKED && control && control == button2_) {
    Button2Click();
    return 0;
  }
  if (code == BN_CLICKED && control && control == button1_) {
    Button1Click();
    return 0;
  }
  return Form::Command(id, code, control);
}

LRESULT TForm2::OtherMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: CreateControls(); return 0;
    case WM_ACTIVATE: return Activate(wParam, lParam);
    case WM_SETFOCUS: SetFocus(FocusTarget()); return 0;
    case WM_DPICHANGED: return DpiChanged(wParam, lParam);
    default: return Form::OtherMessage(message, wParam, lParam);
  }
}

LRESULT TForm2::Activate(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    const HWND focus = GetFocus();
    if (focus && IsChild(Handle(), focus)) lastFocus_ = focus;
    return DefaultHandler(WM_ACTIVATE, wParam, lParam);
  }
  // Back to the control that had the focus, not to the form itself as the default would.
  if (!HIWORD(wParam)) SetFocus(FocusTarget());
  return 0;
}

LRESULT TForm2::DpiChanged(WPARAM wParam, LPARAM lParam) {
  const UINT dpi = HIWORD(wParam);
  const auto* suggested = reinterpret_cast<const RECT*>(lParam);
  // The system's suggestion keeps the window's place on the new monitor; the size follows from
  // the 96-dpi client size, so the scaled layout fits exactly.
  SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  FitClientTo(dpi);
  Layout(dpi);
  return 0;
}

}  // namespace mirukiwa
