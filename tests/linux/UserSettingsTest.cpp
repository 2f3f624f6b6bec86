// The user's settings file: its path from the environment, a table of files that a person, a
// broken disk or another program may leave at the path (each read gives the defaults and one
// problem line, and leaves everything as it was), the values outside their ranges, and writes
// that keep what else the file holds or, refused, leave its bytes as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Failure.h"
#include "UserSettings.h"

namespace mirukiwa {
namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, gone afterwards; searchable by everyone, so that the
// unprivileged user of the permission cases can reach what is inside.
class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/mirukiwa-settings-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  }
  ~Scratch() {
    std::error_code error;
    fs::permissions(root_, fs::perms::owner_all, error);
    for (const auto& entry : fs::recursive_directory_iterator(
             root_, fs::directory_options::skip_permission_denied, error)) {
      if (entry.is_directory(error) && !entry.is_symlink(error)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
      }
    }
    fs::remove_all(root_, error);
  }
  const fs::path& Root() const { return root_; }
  fs::path File() const { return root_ / "mirukiwa" / "mirukiwa.ini"; }

 private:
  fs::path root_;
};

void Put(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry under the folder with its kind, size, mode, time and bytes, so that a read can be
// shown to have changed, made or touched nothing.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  std::vector<fs::path> pending{root};
  while (!pending.empty()) {
    const fs::path folder = pending.back();
    pending.pop_back();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      struct stat status {};
      lstat(entry.path().c_str(), &status);
      char line[96];
      std::snprintf(line, sizeof line, "%o %lld %lld.%09ld", status.st_mode,
                    static_cast<long long>(status.st_size),
                    static_cast<long long>(status.st_mtim.tv_sec), status.st_mtim.tv_nsec);
      std::string& text = entries[entry.path().string()] = line;
      if (S_ISREG(status.st_mode) && (status.st_mode & S_IRUSR)) text += Bytes(entry);
      if (S_ISDIR(status.st_mode)) pending.push_back(entry.path());
    }
  }
  return entries;
}

// The user that the permission cases run as: as root, file modes refuse nothing, so the test
// reads and writes as the project's unprivileged test user (or nobody) in a child process.
std::optional<uid_t> UnprivilegedUser() {
  for (const char* name : {"mirukiwa-test", "nobody"}) {
    if (const passwd* user = getpwnam(name)) return user->pw_uid;
  }
  return std::nullopt;
}

// Runs `step` as that user (or as this one when it is not root) and returns what it printed.
std::optional<std::string> AsUnprivileged(const std::function<std::string()>& step) {
  if (geteuid() != 0) return step();
  const std::optional<uid_t> user = UnprivilegedUser();
  if (!user) return std::nullopt;
  int pipes[2];
  if (pipe(pipes) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(pipes[0]);
    if (setgid(*user) != 0 || setuid(*user) != 0) _exit(3);
    const std::string answer = step();
    if (write(pipes[1], answer.data(), answer.size()) < 0) _exit(4);
    _exit(0);
  }
  close(pipes[1]);
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = read(pipes[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
  close(pipes[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return answer;
}

// What a file can be that reading must survive: made at the path, then read.
struct HostileCase {
  const char* name;
  std::function<void(const fs::path& file)> make;
  const char* problem;  // a part of the problem line
  bool unprivileged = false;
};

const std::string kGoodText = "[UFO]\nCount=7\n[Disp]\nSpeed=400\n[Linux]\nIdleMinutes=3\n";

const std::vector<HostileCase> kHostileCases = {
    {"FolderInItsPlace", [](const fs::path& file) { fs::create_directories(file); },
     "a folder stands in its place"},
    {"NoPermission",
     [](const fs::path& file) {
       Put(file, kGoodText);
       fs::permissions(file, fs::perms::owner_write);
     },
     "Permission denied", true},
    {"FolderWithoutPermission",
     [](const fs::path& file) {
       Put(file, kGoodText);
       fs::permissions(file.parent_path(), fs::perms::owner_all);
     },
     "Permission denied", true},
    {"NulBytes", [](const fs::path& file) { Put(file, kGoodText + std::string("\0\x01\x02", 3)); },
     "not text"},
    {"InvalidUtf8", [](const fs::path& file) { Put(file, kGoodText + "; \xff\xfe caf\xe9\n"); },
     "not text"},
    {"Utf16WithMark",
     [](const fs::path& file) {
       std::string wide = "\xff\xfe";
       for (const char c : kGoodText) wide += std::string{c, '\0'};
       Put(file, wide);
     },
     "not text"},
    {"HugeFile",
     [](const fs::path& file) { Put(file, kGoodText + std::string(64 * 1024, ';') + "\n"); },
     "larger than 64 KiB"},
    {"LinkLoop",
     [](const fs::path& file) {
       fs::create_directories(file.parent_path());
       fs::create_symlink(file.parent_path() / "other.ini", file);
       fs::create_symlink(file, file.parent_path() / "other.ini");
     },
     "Too many levels of symbolic links"},
    {"Pipe",
     [](const fs::path& file) {
       fs::create_directories(file.parent_path());
       mkfifo(file.c_str(), 0644);
     },
     "not a plain file"},
    {"FileInPlaceOfTheFolder", [](const fs::path& file) { Put(file.parent_path(), kGoodText); },
     "Not a directory"},
};

class HostileFile : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFile, GivesTheDefaultsAndOneLineAndChangesNothing) {
  const HostileCase& hostile = GetParam();
  Scratch scratch;
  hostile.make(scratch.File());
  const auto before = Snapshot(scratch.Root());
  UserSettingsRead read;
  if (hostile.unprivileged) {
    const std::optional<std::string> answer = AsUnprivileged([&] {
      const UserSettingsRead r = ReadUserSettings(scratch.File());
      return std::to_string(r.settings.count) + " " + std::to_string(r.settings.speed) + " " +
             std::to_string(r.settings.idleMinutes.value_or(-1)) + "|" + r.problem;
    });
    if (!answer) GTEST_SKIP() << "no unprivileged user to read as: as root, modes refuse nothing";
    const size_t bar = answer->find('|');
    read.problem = answer->substr(bar + 1);
    EXPECT_EQ(answer->substr(0, bar), "2 200 -1");
  } else {
    read = ReadUserSettings(scratch.File());
    EXPECT_EQ(read.settings.count, CountSetting.defaultValue);
    EXPECT_EQ(read.settings.speed, SpeedSetting.defaultValue);
    EXPECT_FALSE(read.settings.idleMinutes);
  }
  EXPECT_NE(read.problem.find(hostile.problem), std::string::npos) << read.problem;
  EXPECT_NE(read.problem.find(scratch.File().string()), std::string::npos) << read.problem;
  EXPECT_EQ(read.problem.find('\n'), std::string::npos);
  EXPECT_EQ(Snapshot(scratch.Root()), before);
}

INSTANTIATE_TEST_SUITE_P(UserSettings, HostileFile, testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UserSettings, MissingFileOrFolderIsSilentAndMakesNothing) {
  Scratch scratch;
  for (const fs::path& path : {scratch.File(), scratch.Root() / "mirukiwa.ini"}) {
    const UserSettingsRead read = ReadUserSettings(path);
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.settings.count, 2);
    EXPECT_EQ(read.settings.speed, 200);
    EXPECT_FALSE(read.settings.idleMinutes);
  }
  EXPECT_TRUE(fs::is_empty(scratch.Root()));
}

TEST(UserSettings, FileAtTheLimitIsRead) {
  Scratch scratch;
  std::string text = kGoodText;
  text += std::string(64 * 1024 - text.size() - 1, ';') + "\n";
  Put(scratch.File(), text);
  const UserSettingsRead read = ReadUserSettings(scratch.File());
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(read.settings.count, 7);
}

// The file's values: the integer rule, each setting clamped to its range, the defaults where a
// key is missing or does not convert; no problem line for any of them.
struct ValueCase {
  const char* text;
  int32_t count;
  int32_t speed;
  std::optional<int32_t> idleMinutes;
};

class FileValues : public testing::TestWithParam<ValueCase> {};

TEST_P(FileValues, AreReadByTheIntegerRuleAndClamped) {
  Scratch scratch;
  Put(scratch.File(), GetParam().text);
  const UserSettingsRead read = ReadUserSettings(scratch.File());
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(read.settings.count, GetParam().count);
  EXPECT_EQ(read.settings.speed, GetParam().speed);
  EXPECT_EQ(read.settings.idleMinutes, GetParam().idleMinutes);
}

INSTANTIATE_TEST_SUITE_P(
    UserSettings, FileValues,
    testing::Values(
        ValueCase{"[UFO]\r\nCount=7\r\n[Disp]\r\nSpeed=400\r\n[Linux]\r\nIdleMinutes=3\r\n", 7, 400,
                  3},
        ValueCase{"", 2, 200, std::nullopt},
        ValueCase{"[UFO]\nCount=50\n[Disp]\nSpeed=5000\n[Linux]\nIdleMinutes=99999\n", 10, 950,
                  1440},
        ValueCase{"[UFO]\nCount=0\n[Disp]\nSpeed=-100\n[Linux]\nIdleMinutes=0\n", 1, 50, 1},
        ValueCase{"[UFO]\nCount=abc\n[Disp]\nSpeed=12 ms\n[Linux]\nIdleMinutes=ten\n", 2, 200,
                  std::nullopt},
        ValueCase{"[UFO]\nCount=\n[Disp]\nSpeed=99999999999\n[Linux]\nIdleMinutes=\n", 2, 200,
                  std::nullopt},
        ValueCase{"[ufo]\n count = 0x7 \n[DISP]\nspeed=\"300\"\n[linux]\nidleminutes=$A\n", 7, 300,
                  10},
        // The Windows saver's own file, copied over: its sections only, with comments in
        // Japanese.
        ValueCase{"; UFO の数\r\n[UFO]\r\nCount=4\r\n[Disp]\r\nSpeed=100\r\n", 4, 100,
                  std::nullopt},
        // Only the first section and key of a name count; keys of other sections do not.
        ValueCase{"[Other]\nCount=9\n[UFO]\nCount=3\nCount=8\n[UFO]\nCount=6\n", 3, 200,
                  std::nullopt}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(UserSettings, PathFromTheEnvironment) {
  struct PathCase {
    const char* xdg;
    const char* home;
    std::string path;
  };
  const std::vector<PathCase> cases = {
      {"/cfg", "/home/u", "/cfg/mirukiwa/mirukiwa.ini"},
      {nullptr, "/home/u", "/home/u/.config/mirukiwa/mirukiwa.ini"},
      {"", "/home/u", "/home/u/.config/mirukiwa/mirukiwa.ini"},
      // A relative $XDG_CONFIG_HOME is ignored, as XDG base directories are found.
      {"cfg", "/home/u", "/home/u/.config/mirukiwa/mirukiwa.ini"},
      {"/cfg", nullptr, "/cfg/mirukiwa/mirukiwa.ini"},
      {nullptr, nullptr, ""},
      {nullptr, "home", ""},
  };
  const auto set = [](const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  const std::optional<std::string> xdg = oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt;
  const std::optional<std::string> home =
      oldHome ? std::optional<std::string>(oldHome) : std::nullopt;
  for (const PathCase& c : cases) {
    set("XDG_CONFIG_HOME", c.xdg);
    set("HOME", c.home);
    EXPECT_EQ(UserSettingsPath(), c.path)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
  set("XDG_CONFIG_HOME", xdg ? xdg->c_str() : nullptr);
  set("HOME", home ? home->c_str() : nullptr);
}

TEST(UserSettings, WriteMakesTheFolderAndTheWindowsFormat) {
  Scratch scratch;
  const fs::path file = scratch.Root() / "ユーザ" / "mirukiwa" / "mirukiwa.ini";
  WriteUserSettings(file, {4, 300, 9});
  EXPECT_EQ(Bytes(file), "[UFO]\r\nCount=4\r\n[Disp]\r\nSpeed=300\r\n[Linux]\r\nIdleMinutes=9\r\n");
  const UserSettingsRead read = ReadUserSettings(file);
  EXPECT_EQ(read.settings.count, 4);
  EXPECT_EQ(read.settings.speed, 300);
  EXPECT_EQ(read.settings.idleMinutes, 9);
  EXPECT_EQ(fs::directory_iterator(file.parent_path())->path(), file) << "no temporary left";
}

TEST(UserSettings, WriteKeepsOtherSectionsKeysAndComments) {
  Scratch scratch;
  Put(scratch.File(),
      "; my saver\n[Other]\nKey=1\n[UFO]\n; how many\nCount=2\nColour=green\n\n"
      "[Linux]\nIdleMinutes=12\n");
  WriteUserSettings(scratch.File(), {5, 250, std::nullopt});
  EXPECT_EQ(Bytes(scratch.File()),
            "; my saver\n[Other]\nKey=1\n[UFO]\n; how many\nCount=5\nColour=green\n\n"
            "[Linux]\nIdleMinutes=12\n[Disp]\nSpeed=250\n");
}

TEST(UserSettings, RefusedWriteLeavesEverythingAsItWas) {
  Scratch scratch;
  const std::string text = "; mine\r\n[UFO]\r\nCount=3\r\n";
  const auto refusedMessage = [](const fs::path& file) {
    try {
      WriteUserSettings(file, {9, 900, 60});
    } catch (const Failure& failure) {
      return failure.Message();
    }
    return std::wstring(L"written");
  };
  // A folder where the file's folder would be made.
  Put(scratch.Root() / "blocked" / "mirukiwa", text);
  const auto before = Snapshot(scratch.Root());
  EXPECT_EQ(
      refusedMessage(scratch.Root() / "blocked" / "mirukiwa" / "mirukiwa.ini"),
      (scratch.Root() / "blocked" / "mirukiwa" / "mirukiwa.ini").wstring() + L" に書き込めません");
  EXPECT_EQ(Snapshot(scratch.Root()), before);

  // A read-only folder, refused to the unprivileged user.
  Put(scratch.File(), text);
  fs::permissions(scratch.File().parent_path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(scratch.File(), fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::others_read);
  const auto beforeReadOnly = Snapshot(scratch.Root());
  const std::optional<std::string> answer = AsUnprivileged([&] {
    return refusedMessage(scratch.File()) == L"written" ? std::string("written") : "refused";
  });
  if (!answer) GTEST_SKIP() << "no unprivileged user to write as: as root, modes refuse nothing";
  EXPECT_EQ(*answer, "refused");
  EXPECT_EQ(Snapshot(scratch.Root()), beforeReadOnly);
  EXPECT_EQ(Bytes(scratch.File()), text);
}

}  // namespace
}  // namespace mirukiwa
