// Faults around the settings file while the dialog writes it: whatever the system refuses, the
// file keeps what it had, or takes the new values whole; it is never truncated.
#include <gtest/gtest.h>

#include "Harness.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

constexpr char Original[] =
    "; kept by hand\r\n[UFO]\r\nCount=3\r\n[Disp]\r\nSpeed=300\r\n[Other]\r\nKept=yes\r\n";

// The file after the dialog stored a count of 5 with the speed of 300: the other lines are the
// system's profile functions' to keep, and they keep them.
testing::AssertionResult HoldsTheNewCount(const SaverRun& run) {
  const std::optional<std::string> file = run.ReadSettings();
  if (!file) return testing::AssertionFailure() << "no file";
  for (const char* part : {"Count=5", "Speed=300", "[Other]", "Kept=yes", "; kept by hand"}) {
    if (file->find(part) == std::string::npos) {
      return testing::AssertionFailure() << "\"" << part << "\" missing from\n" << *file;
    }
  }
  if (file->find("Count=3") != std::string::npos) {
    return testing::AssertionFailure() << "the old count is still there:\n" << *file;
  }
  return testing::AssertionSuccess();
}

// Opens the dialog on the original file and types a count of 5.
SettingsDialog OpenAndChangeTheCount(SaverRun& run) {
  run.WriteSettings(Original);
  if (!run.Start(L"/c")) return {};
  const SettingsDialog dialog = WaitForSettingsDialog(run);
  if (!dialog.Complete() || !BringToFront(dialog.window)) return {};
  PressKey(VK_TAB);  // from the set button to cancel, then to the count
  PressKey(VK_TAB);
  TypeText(L"5");
  Pump(100ms);
  EXPECT_EQ(TextOf(dialog.count), L"5");
  return dialog;
}

TEST(Faults, FileLockedByAnotherProgramIsLeftWholeAndWrittenOnceFree) {
  SaverRun run;
  const SettingsDialog dialog = OpenAndChangeTheCount(run);
  ASSERT_TRUE(dialog.Complete());

  // Another program holds the file open and shares it with no one.
  const HANDLE lock = CreateFileW(run.SettingsPath().c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  Click(CentreOf(dialog.set));
  const HWND box = run.WaitForMessageBox(3s);
  std::wstring text;
  if (box) {
    text = ReadMessageBox(box).text;
    BringToFront(box);
    PressKey(VK_RETURN);
    WaitUntil([&] { return !IsWindow(box); }, 3s);
  }
  CloseHandle(lock);
  ASSERT_TRUE(box) << "no error box while the file was locked";
  EXPECT_EQ(Narrow(text), Narrow(run.SettingsPath()) + " に書き込めません.");
  EXPECT_TRUE(SettingsFileIs(run, Original)) << "the locked file was changed";
  ASSERT_TRUE(run.Running()) << "the dialog closed after the refused write";

  // Free again: the same dialog stores the values.
  ASSERT_TRUE(BringToFront(dialog.window));
  Click(CentreOf(dialog.set));
  const std::optional<DWORD> exitCode = run.WaitForExit(3s);
  ASSERT_TRUE(exitCode) << "the dialog stays open once the file is free";
  EXPECT_EQ(*exitCode, 0u);
  EXPECT_TRUE(HoldsTheNewCount(run));
}

TEST(Faults, ReadOnlyFileIsLeftWholeOrWrittenWhole) {
  SaverRun run;
  const SettingsDialog dialog = OpenAndChangeTheCount(run);
  ASSERT_TRUE(dialog.Complete());
  ASSERT_TRUE(SetFileAttributesW(run.SettingsPath().c_str(), FILE_ATTRIBUTE_READONLY));
  Click(CentreOf(dialog.set));

  // Whether the system refuses the write depends on who runs the program; either way the
  // dialog must say so or be done, and the file must be one or the other whole.
  const HWND box = run.WaitForMessageBox(3s);
  if (box) {
    EXPECT_EQ(Narrow(ReadMessageBox(box).text), Narrow(run.SettingsPath()) + " に書き込めません.");
    BringToFront(box);
    PressKey(VK_RETURN);
    WaitUntil([&] { return !IsWindow(box); }, 3s);
    EXPECT_TRUE(SettingsFileIs(run, Original)) << "the refused write changed the file";
    Click(CentreOf(dialog.cancel));
  } else {
    EXPECT_TRUE(HoldsTheNewCount(run));
  }
  const std::optional<DWORD> exitCode = run.WaitForExit(3s);
  ASSERT_TRUE(exitCode) << "the dialog stays open";
  EXPECT_EQ(*exitCode, 0u);
  std::cout << "[ NOTE     ] the read-only file was " << (box ? "refused" : "written") << "\n";
}

}  // namespace
