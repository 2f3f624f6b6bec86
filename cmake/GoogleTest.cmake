# GoogleTest: the system package natively; built from its Debian sources for the cross builds.
if(CMAKE_CROSSCOMPILING)
  set(MIRUKIWA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  if(NOT EXISTS ${MIRUKIWA_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found at ${MIRUKIWA_GTEST_SOURCE}: apt-get install googletest")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${MIRUKIWA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Its customisation header for the Win32 thread flavour of the compilers (the header says why).
  foreach(target gtest gtest_main)
    target_include_directories(${target} BEFORE PUBLIC ${CMAKE_CURRENT_LIST_DIR}/googletest)
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# mirukiwa_add_test(NAME SOURCES source... LIBS lib...): one GoogleTest program.
# Natively each test case is its own ctest entry, listed before the run. A Windows test program
# is one entry that runs all its cases in one Wine process (a process start costs far more than
# most cases), and such programs take turns: several of them open windows, and windows of two
# programs on one display would take each other's focus and input.
function(mirukiwa_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK display TIMEOUT 300)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
