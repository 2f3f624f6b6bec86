# Cross build for 64-bit Windows with MinGW-w64; test programs run under Wine.
set(MIRUKIWA_MINGW_TRIPLE x86_64-w64-mingw32)
set(MIRUKIWA_MINGW_PACKAGE g++-mingw-w64-x86-64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
