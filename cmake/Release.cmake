# The release: the .scr stripped in the size-optimised build, and what `cmake --install` puts
# in the release folder: the .scr under 32bit/ or 64bit/ and the user guides as text files
# that Notepad on every supported Windows opens (UTF-8 with a byte-order mark, CRLF lines).
if(NOT WIN32 OR NOT TARGET Mirukiwa)
  return()
endif()

# Stripped. And a plain abort for the terminate handler: the default one writes the uncaught
# exception's demangled type to stderr, which a GUI program does not have, and brings the whole
# C++ demangler (some 45 KB) with it. The program then ends as it did, with abort().
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(mirukiwa_c_prefix _) # 32-bit Windows names C symbols with a leading underscore
endif()
target_link_options(
  Mirukiwa PRIVATE
  "$<$<CONFIG:MinSizeRel>:-s;LINKER:--defsym=${mirukiwa_c_prefix}_ZN9__gnu_cxx27__verbose_terminate_handlerEv=${mirukiwa_c_prefix}abort>"
)

# The C++ library's throw helpers of the program's own, in every configuration, so that the
# end-to-end tests run the .scr as it ships: the library's would bring some 60 to 85 KB of
# exception classes and strings that nothing else uses (main/LibraryThrows.cpp says why).
target_sources(Mirukiwa PRIVATE ${CMAKE_SOURCE_DIR}/main/LibraryThrows.cpp)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(MIRUKIWA_RELEASE_ARCH 64bit)
else()
  set(MIRUKIWA_RELEASE_ARCH 32bit)
endif()
install(TARGETS Mirukiwa RUNTIME DESTINATION ${MIRUKIWA_RELEASE_ARCH})

string(ASCII 239 187 191 mirukiwa_utf8_bom)
foreach(lang ja en)
  set(guide ${CMAKE_SOURCE_DIR}/docs/guide-${lang}.md)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${guide})
  file(READ ${guide} text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${CMAKE_BINARY_DIR}/release/guide-${lang}.txt "${mirukiwa_utf8_bom}${text}")
  install(FILES ${CMAKE_BINARY_DIR}/release/guide-${lang}.txt DESTINATION .)
endforeach()
