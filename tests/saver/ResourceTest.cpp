// The resources of the built Mirukiwa.scr as the system reads them: the version record in
// Japanese with code page 932, and the name the system's screen-saver list shows.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "resource.h"

namespace {

// The build passes the .scr's path; under Wine a Unix path is reached through drive Z:.
std::wstring ScreenSaverPath() {
  std::wstring path;
  for (const char* p = MIRUKIWA_SCR_PATH; *p; ++p)
    path += static_cast<wchar_t>(*p == '/' ? '\\' : *p);
  if (!path.empty() && path[0] == L'\\') path = L"Z:" + path;
  return path;
}

TEST(Resources, VersionRecord) {
  const std::wstring path = ScreenSaverPath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version record in the .scr";
  std::vector<char> record(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, record.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00010001u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00010001u);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  EXPECT_EQ(translation[0], 0x0411);
  EXPECT_EQ(translation[1], 932);

  const std::pair<const wchar_t*, const wchar_t*> strings[] = {
      {L"FileVersion", L"1.0.1.1"},
      {L"ProductVersion", L"1.0"},
      {L"FileDescription", L"スクリーンセーバー"},
      {L"Comments", L"UFOの出現するセーバーです。"},
      {L"ProductName", L"ミルキワ"},
  };
  for (const auto& [key, expected] : strings) {
    const std::wstring query = std::wstring(L"\\StringFileInfo\\041103A4\\") + key;
    wchar_t* value = nullptr;
    ASSERT_TRUE(
        VerQueryValueW(record.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
        << key;
    EXPECT_EQ(std::wstring(value), expected) << key;
  }
}

TEST(Resources, TheNameInTheScreenSaverListAndTheManifest) {
  const HMODULE module =
      LoadLibraryExW(ScreenSaverPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  wchar_t name[64] = {};
  EXPECT_EQ(LoadStringW(module, IDS_DESCRIPTION, name, 64), 4);
  EXPECT_EQ(std::wstring(name), L"ミルキワ");
  const HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_NE(manifest, nullptr);
  const auto* text = static_cast<const char*>(LockResource(LoadResource(module, manifest)));
  ASSERT_NE(text, nullptr);
  const std::string xml(text, SizeofResource(module, manifest));
  // No file virtualization for the 32-bit build: a refused settings write stays refused.
  EXPECT_NE(xml.find(R"(<requestedExecutionLevel level="asInvoker")"), std::string::npos);
  EXPECT_NE(xml.find("PerMonitorV2"), std::string::npos);
  FreeLibrary(module);
}

}  // namespace
