// The settings path beside the module.
#include <gtest/gtest.h>

#include "SettingsFile.h"

namespace mirukiwa {
namespace {

TEST(SettingsPath, ReplacesTheExtensionOfTheFileNameOnly) {
  struct Case {
    const wchar_t* module;
    const wchar_t* settings;
  } const cases[] = {
      {L"C:\\Windows\\Saver.scr", L"C:\\Windows\\Saver.ini"},
      {L"C:\\Windows\\Saver.SCR", L"C:\\Windows\\Saver.ini"},
      {L"C:\\Windows\\Saver", L"C:\\Windows\\Saver.ini"},
      {L"C:\\My.Folder\\Saver", L"C:\\My.Folder\\Saver.ini"},
      {L"C:\\My.Folder\\Saver.v2.scr", L"C:\\My.Folder\\Saver.v2.ini"},
      {L"C:\\Windows\\Saver.", L"C:\\Windows\\Saver.ini"},
      {L"C:\\Windows\\.scr", L"C:\\Windows\\.ini"},
      {L"/opt/my.saver/mirukiwa", L"/opt/my.saver/mirukiwa.ini"},
      {L"/opt/saver/mirukiwa.bin", L"/opt/saver/mirukiwa.ini"},
      {L"C:\\a.b/c\\d", L"C:\\a.b/c\\d.ini"},
      {L"Saver.scr", L"Saver.ini"},
      {L"\\\\?\\C:\\ミルキワ\\ミルキワ.scr", L"\\\\?\\C:\\ミルキワ\\ミルキワ.ini"},
      {L"", L".ini"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettingsPathFor(c.module), c.settings);
  }
}

}  // namespace
}  // namespace mirukiwa
