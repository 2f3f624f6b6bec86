# Cross build for 32-bit Windows with MinGW-w64; test programs run under Wine.
set(MIRUKIWA_MINGW_TRIPLE i686-w64-mingw32)
set(MIRUKIWA_MINGW_PACKAGE g++-mingw-w64-i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
