# Wayland protocol code, generated at build time by wayland-scanner from a protocol description
# (the system's, or one of the project's own).
#
# mirukiwa_wayland_protocol(SOURCES NAME XML [SERVER]): makes NAME-client-protocol.h (or, with
# SERVER, NAME-server-protocol.h) and NAME-protocol.c from XML in the current binary folder's
# protocol/, and appends both files to the list SOURCES. Targets built from them add that folder
# to their include directories.
function(mirukiwa_wayland_protocol sources name xml)
  cmake_parse_arguments(PARSE_ARGV 3 arg "SERVER" "" "")
  if(NOT MIRUKIWA_WAYLAND_SCANNER)
    find_package(PkgConfig REQUIRED)
    pkg_get_variable(scanner wayland-scanner wayland_scanner)
    if(NOT scanner)
      message(FATAL_ERROR "wayland-scanner not found: apt-get install libwayland-bin")
    endif()
    set(MIRUKIWA_WAYLAND_SCANNER ${scanner} CACHE INTERNAL "wayland-scanner")
  endif()
  set(side client)
  if(arg_SERVER)
    set(side server)
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/protocol)
  file(MAKE_DIRECTORY ${dir})
  set(header ${dir}/${name}-${side}-protocol.h)
  set(code ${dir}/${name}-protocol.c)
  add_custom_command(
    OUTPUT ${header} ${code}
    COMMAND ${MIRUKIWA_WAYLAND_SCANNER} ${side}-header ${xml} ${header}
    COMMAND ${MIRUKIWA_WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml}
    COMMENT "Generating the ${name} ${side} code")
  set(${sources} ${${sources}} ${code} ${header} PARENT_SCOPE)
endfunction()
