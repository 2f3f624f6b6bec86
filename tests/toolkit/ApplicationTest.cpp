// The application object and the form base: the message loop that ends with the
// main form, the hiding and destruction of the remaining forms at exit, the
// screen cursor over the forms, lazy window creation, a child window that goes
// with its parent, and the error box (or the program's own handling) at the
// handler boundary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Application.h"
#include "Failure.h"
#include "Form.h"
#include "MessageBoxWatcher.h"
#include "MessagePump.h"
#include "Seams.h"
#include "Timer.h"

namespace mirukiwa {
namespace {

// What the forms' destruction saw, in order.
std::vector<std::wstring> Destroyed;

class RecordingForm : public Form {
 public:
  RecordingForm() : Form(L"RecordingForm") {
    SetBorderStyle(BorderStyle::Single);
    SetClientSize(200, 100);
  }
  ~RecordingForm() override {
    Destroyed.push_back(
        Caption() + (HandleAllocated() && IsWindowVisible(Handle()) ? L" visible" : L" hidden"));
  }
  bool failOnKey = false;

 protected:
  bool KeyDown(WORD, bool) override {
    if (failOnKey) throw Failure(L"ETest", L"キーの失敗");
    return false;
  }
};

TEST(Application, RunShowsTheMainFormAndDestroysEveryFormAtExitLastFirst) {
  Destroyed.clear();
  RecordingForm* first = nullptr;
  RecordingForm* second = nullptr;
  Application().CreateForm(first);
  Application().CreateForm(second);
  first->SetCaption(L"first");
  second->SetCaption(L"second");
  second->Show();
  ASSERT_EQ(Application().MainForm(), first);

  bool mainFormShown = false;
  Timer closer;
  closer.SetInterval(100);
  closer.SetOnTimer([&] {
    mainFormShown = IsWindowVisible(first->Handle()) != 0;
    // A further close request changes nothing.
    first->Close();
    first->Close();
  });
  Application().Run();

  EXPECT_TRUE(mainFormShown);
  EXPECT_EQ(Destroyed, (std::vector<std::wstring>{L"second hidden", L"first hidden"}));
  EXPECT_EQ(Application().MainForm(), nullptr);
  EXPECT_FALSE(Application().HandleAllocated());
}

TEST(Application, ClosingAFormThatIsNotTheMainFormHidesIt) {
  Destroyed.clear();
  RecordingForm* main = nullptr;
  RecordingForm* other = nullptr;
  Application().CreateForm(main);
  Application().CreateForm(other);
  other->Show();
  other->Close();
  EXPECT_FALSE(IsWindowVisible(other->Handle()));
  EXPECT_FALSE(testing_support::TakeQuitMessage());
  Application().DestroyForms();
}

TEST(Form, TheWindowIsCreatedWhenItsClientSizeIsFirstNeeded) {
  RecordingForm form;
  EXPECT_FALSE(form.HandleAllocated());
  // Reading the stored bounds creates nothing: the width is the stored client
  // width with the fixed frame of a single border on both sides.
  const int storedWidth = form.Width();
  EXPECT_EQ(storedWidth, 200 + 2 * GetSystemMetrics(SM_CXFIXEDFRAME));
  EXPECT_FALSE(form.HandleAllocated());
  EXPECT_EQ(form.ClientWidth(), 200);
  EXPECT_TRUE(form.HandleAllocated());
  EXPECT_EQ(form.ClientHeight(), 100);
  RECT frame{};
  GetWindowRect(form.Handle(), &frame);
  EXPECT_EQ(frame.right - frame.left, storedWidth) << "the window is created at the stored width";
  // Top-level forms are owned by the application window.
  EXPECT_EQ(GetWindow(form.Handle(), GW_OWNER), Application().Handle());
}

TEST(Application, TheNoneCursorHidesTheCursorOverTheFormsUntilTheDefaultComesBack) {
  RecordingForm form;
  form.Show();
  const HWND window = form.Handle();
  const LPARAM client = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
  const int countBefore = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);

  Application().SetScreenCursor(crNone);
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_TRUE(SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), client));
  EXPECT_EQ(GetCursor(), nullptr);

  Application().SetScreenCursor(crDefault);
  SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), client);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
  // The display count is back where it was.
  EXPECT_EQ(ShowCursor(TRUE) - 1, countBefore);
  ShowCursor(FALSE);
}

TEST(Form, AFailureInAHandlerGoesToTheStandardErrorBoxAndTheProgramGoesOn) {
  Application().SetTitle(L"Saver");
  RecordingForm form;
  form.failOnKey = true;
  form.Show();
  testing_support::MessageBoxWatcher watcher(form.Handle());
  // Returns once the box is answered: the failure does not cross the handler.
  SendMessageW(form.Handle(), WM_KEYDOWN, 'A', 0);
  watcher.Join();
  ASSERT_TRUE(watcher.seen);
  EXPECT_EQ(watcher.text, L"キーの失敗.");
  EXPECT_EQ(watcher.caption, L"Saver");
  EXPECT_TRUE(watcher.ownerDisabled);
  EXPECT_TRUE(IsWindow(form.Handle()));
  EXPECT_TRUE(IsWindowEnabled(form.Handle()));
}

TEST(Application, OnExceptionTakesAHandlersFailureInsteadOfTheBox) {
  static std::wstring handled;
  handled.clear();
  Application().OnException = [] {
    try {
      throw;
    } catch (const Failure& failure) {
      handled = failure.Message();
    }
  };
  RecordingForm form;
  form.failOnKey = true;
  form.Show();
  const testing_support::MessageBoxWatcher watcher(nullptr);
  SendMessageW(form.Handle(), WM_KEYDOWN, 'A', 0);
  Application().OnException = nullptr;
  EXPECT_EQ(handled, L"キーの失敗");
  EXPECT_FALSE(watcher.seen) << "a box came up";
  EXPECT_TRUE(IsWindowEnabled(form.Handle()));
}

// Whether the form was the application's main form while its constructor ran.
class CreationWitness : public Form {
 public:
  CreationWitness() : Form(L"CreationWitness") {
    mainWhileCreated = IsMainForm();
    if (failCreation) throw Failure(L"ETest", L"作成の失敗");
  }
  static inline bool mainWhileCreated = false;
  static inline bool failCreation = false;
};

TEST(Application, AFormMadeByCreateFormIsTheMainFormFromTheStartOfItsConstruction) {
  CreationWitness::failCreation = false;
  CreationWitness* form = nullptr;
  Application().CreateForm(form);
  EXPECT_TRUE(CreationWitness::mainWhileCreated);
  EXPECT_EQ(Application().MainForm(), form);
  Application().DestroyForms();

  // A form that fails to be made is no form of the application.
  CreationWitness::failCreation = true;
  CreationWitness* failed = nullptr;
  EXPECT_THROW(Application().CreateForm(failed), Failure);
  EXPECT_EQ(failed, nullptr);
  EXPECT_EQ(Application().MainForm(), nullptr);

  // Nor is one made without CreateForm.
  CreationWitness::failCreation = false;
  const CreationWitness direct;
  EXPECT_FALSE(CreationWitness::mainWhileCreated);
  EXPECT_EQ(Application().MainForm(), nullptr);
}

// A child window of a host window of the test, as a preview is.
class ChildForm : public Form {
 public:
  explicit ChildForm(HWND parent) : Form(L"ChildForm"), parent_(parent) {
    SetBorderStyle(BorderStyle::None);
    SetClientSize(50, 40);
  }
  int destroyedFromOutside = 0;

 protected:
  void CreateParams(CreateParamsRecord& params) const override {
    Form::CreateParams(params);
    params.parent = parent_;
    params.style = (params.style & ~static_cast<DWORD>(WS_POPUP)) | WS_CHILD;
  }
  void WindowDestroyed() override { ++destroyedFromOutside; }

 private:
  HWND parent_;
};

HWND MakeHost() {
  return CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

TEST(Form, AChildWindowThatWentWithItsParentIsNotMadeAgain) {
  const HWND host = MakeHost();
  ChildForm form(host);
  ASSERT_TRUE(form.Handle());
  DestroyWindow(host);
  EXPECT_EQ(form.destroyedFromOutside, 1);
  EXPECT_TRUE(form.WindowLost());
  EXPECT_FALSE(form.HandleAllocated());
  EXPECT_THROW(form.Handle(), Failure);
  EXPECT_EQ(form.destroyedFromOutside, 1);
}

BOOL CALLBACK NoChildForm(HWND window, LPARAM) {
  wchar_t name[32]{};
  GetClassNameW(window, name, 32);
  EXPECT_NE(std::wstring(name), L"ChildForm") << "a child left without its parent";
  return TRUE;
}

TEST(Form, AChildWindowWhoseParentGoesWhileItIsMadeIsNoWindow) {
  static HWND host = nullptr;
  host = MakeHost();
  SeamHook = [](Seam seam) {
    if (seam == Seam::WhileTheWindowIsMade && IsWindow(host)) DestroyWindow(host);
  };
  ChildForm form(host);
  EXPECT_THROW(form.Handle(), Failure);
  SeamHook = nullptr;
  EXPECT_FALSE(form.HandleAllocated());
  EXPECT_FALSE(IsWindow(host));
  // No window of the form's class is left anywhere, with a parent or without.
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, L"ChildForm", nullptr), nullptr);
  EXPECT_EQ(FindWindowExW(nullptr, nullptr, L"ChildForm", nullptr), nullptr);
  EnumThreadWindows(GetCurrentThreadId(), NoChildForm, 0);
}

}  // namespace
}  // namespace mirukiwa
