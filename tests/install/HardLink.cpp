// Gives a file a second name in another folder, as a user who may write somewhere on the same
// volume could: tests/install/installer.sh builds it and links a file of its own to the settings
// file's place before the setup program runs.
//   HardLink.exe EXISTING NEW
// Exit code 1 when the system refuses the link.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("HardLink EXISTING NEW\n", stderr);
    return 2;
  }
  if (!CreateHardLinkW(argv[2], argv[1], nullptr)) {
    std::fprintf(stderr, "cannot link: error %lu\n", GetLastError());
    return 1;
  }
  return 0;
}
