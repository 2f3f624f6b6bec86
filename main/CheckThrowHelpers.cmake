# Reads the linker map of a program that defines its own throw helpers (LibraryThrows.cpp) and
# fails when the C++ library's object of throw helpers (functexcept.o of libstdc++) was linked
# all the same: new code needed a helper that LibraryThrows.cpp does not define, and with that
# object come its exception classes and strings, and helpers that throw other types.
#   cmake -DMAP=<linker map> -P CheckThrowHelpers.cmake
if(NOT EXISTS "${MAP}")
  message(FATAL_ERROR "no linker map ${MAP}")
endif()
file(STRINGS "${MAP}" own REGEX "LibraryThrows\\.cpp\\.obj")
file(STRINGS "${MAP}" library REGEX "\\(functexcept\\.o\\)")
if(NOT own)
  message(FATAL_ERROR "${MAP}: the program's own throw helpers (LibraryThrows.cpp) are not linked")
endif()
if(library)
  list(GET library 0 first)
  string(STRIP "${first}" first)
  # On a line of its own, as it stands: the test of this check reads it.
  message(NOTICE "${MAP}: the C++ library's throw helpers are linked: ${first}")
  message(FATAL_ERROR "define the helper that new code needs in main/LibraryThrows.cpp")
endif()
