// mirukiwa-settings: the settings window of the Linux programs. It opens with the user's
// settings file (UserSettings.h) and ends when the window closes.
//
//   mirukiwa-settings
#include <gtk/gtk.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "DesktopBlank.h"
#include "IdleStart.h"
#include "Language.h"
#include "SettingsWindow.h"
#include "UserSettings.h"

namespace {

// The catalogs lie beside the program as the package installs them, /usr/bin/../share/locale,
// and as the build lays them out, so the program in the build tree speaks as the installed one.
std::string LocaleDir() {
  char* program = g_file_read_link("/proc/self/exe", nullptr);
  if (!program) return "/usr/share/locale";
  char* folder = g_path_get_dirname(program);
  char* dir = g_build_filename(folder, "..", "share", "locale", nullptr);
  std::string result = dir;
  g_free(dir);
  g_free(folder);
  g_free(program);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace mirukiwa;
  std::setlocale(LC_ALL, "");
  UseCatalog(LocaleDir().c_str());
  if (argc > 1) {
    std::fprintf(stderr, "usage: %s\n", argv[0]);
    return 2;
  }
  const std::string path = UserSettingsPath();
  if (path.empty()) {
    std::fprintf(stderr, "mirukiwa-settings: neither XDG_CONFIG_HOME nor HOME gives a folder\n");
    return 1;
  }
  const UserSettingsRead read = ReadUserSettings(path);
  if (!read.problem.empty()) std::fprintf(stderr, "mirukiwa-settings: %s\n", read.problem.c_str());

  g_set_prgname("mirukiwa-settings");
  // The locale is set above, and the messages category perhaps changed for the catalog: GTK
  // must not set it again.
  gtk_disable_setlocale();
  gtk_init();
  SettingsWindow window(path, read.settings, ReadDesktopBlank(), IdleStartState());
  window.Present();
  bool open = true;
  g_signal_connect_swapped(window.Window(), "destroy",
                           G_CALLBACK(+[](bool* open) { *open = false; }), &open);
  while (open) g_main_context_iteration(nullptr, TRUE);
  return 0;
}
