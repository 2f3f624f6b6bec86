# Shared part of the MinGW-w64 toolchain files. The compilers of the Win32 thread flavour: the
# program runs on one thread, and the POSIX flavour would link its threads library (some 28 KB)
# into every program, because its C++ runtime locks through it. That flavour's standard library
# has no std::thread or std::mutex, so the tests start their helper threads with CreateThread.
# The runtime is linked statically, so the programs need no DLL beyond the system's.
set(CMAKE_SYSTEM_NAME Windows)
if(MIRUKIWA_MINGW_TRIPLE MATCHES "^x86_64")
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
  set(CMAKE_SYSTEM_PROCESSOR x86)
endif()

# A build folder keeps the compilers it was first configured with.
if(MIRUKIWA_MINGW_CXX MATCHES "-posix$")
  message(WARNING "This build folder uses the POSIX thread flavour (${MIRUKIWA_MINGW_CXX}): "
                  "remove it and configure again for the Win32 flavour.")
endif()
find_program(MIRUKIWA_MINGW_CXX NAMES ${MIRUKIWA_MINGW_TRIPLE}-g++-win32)
find_program(MIRUKIWA_MINGW_CC NAMES ${MIRUKIWA_MINGW_TRIPLE}-gcc-win32)
find_program(MIRUKIWA_MINGW_RC NAMES ${MIRUKIWA_MINGW_TRIPLE}-windres)
if(NOT MIRUKIWA_MINGW_CXX OR NOT MIRUKIWA_MINGW_CC OR NOT MIRUKIWA_MINGW_RC)
  message(FATAL_ERROR "${MIRUKIWA_MINGW_TRIPLE} compilers not found: apt-get install ${MIRUKIWA_MINGW_PACKAGE}")
endif()
set(CMAKE_C_COMPILER ${MIRUKIWA_MINGW_CC})
set(CMAKE_CXX_COMPILER ${MIRUKIWA_MINGW_CXX})
set(CMAKE_RC_COMPILER ${MIRUKIWA_MINGW_RC})

set(CMAKE_FIND_ROOT_PATH /usr/${MIRUKIWA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

get_filename_component(MIRUKIWA_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MIRUKIWA_SOURCE_DIR}/scripts/wine-run.sh)

# The size-optimised configuration, which only the release presets use, is optimised across the
# whole program at link time: some 15 KB less in each .scr.
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_MINSIZEREL ON)
