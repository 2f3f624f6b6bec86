# The Debian packages, made by one CPack run from the native build
# (`cmake --build --preset native --target package`, or cpack in build/native):
#   mirukiwa          the X11 hack in XScreenSaver's folder of display modes, its settings
#                     description, its theme entry for MATE's screen saver and its manual
#                     page (when it is built);
#   mirukiwa-wayland  the Wayland client in /usr/bin, its manual page and its systemd user unit,
#                     which runs it with --idle and is off until the user turns it on (when
#                     it is built);
# each with its copyright and changelog. The libraries they depend on are found by
# dpkg-shlibdeps from what each program links, not listed here. The maintainer is
# MIRUKIWA_MAINTAINER (CMakeLists.txt).

# The copyright file in Debian's machine-readable format: the licence's text is LICENSE's,
# indented as the format wants (a blank line as " .").
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" grant)
if(grant LESS 0)
  message(FATAL_ERROR "LICENSE: no MIT permission notice")
endif()
string(SUBSTRING "${licence}" ${grant} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
set(MIRUKIWA_COPYRIGHT ${CMAKE_BINARY_DIR}/debian/copyright)
file(WRITE ${MIRUKIWA_COPYRIGHT}
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: Mirukiwa\n"
     "Comment: Mirukiwa (ミルキワ), a screen saver of UFOs for Windows, and through\n"
     " these packages for XScreenSaver and for Wayland desktops. The sprites are\n"
     " drawn as text in the sources and belong to the program.\n"
     "\n"
     "Files: *\n"
     "Copyright: 2026 The Mirukiwa developers\n"
     "License: Expat\n"
     "\n"
     "License: Expat\n"
     " ${licence}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)

set(components)
if(MIRUKIWA_X11)
  install(TARGETS mirukiwa RUNTIME DESTINATION libexec/xscreensaver COMPONENT hack)
  install(FILES ${MIRUKIWA_XML} DESTINATION share/xscreensaver/config COMPONENT hack)
  # MATE's screen saver lists the themes it finds here (category Screensaver).
  install(FILES ${CMAKE_SOURCE_DIR}/x11/mirukiwa.desktop
          DESTINATION share/applications/screensavers COMPONENT hack)
  install(FILES ${MIRUKIWA_MAN_GZ} DESTINATION share/man/man6 COMPONENT hack)
  install(FILES ${MIRUKIWA_CHANGELOG_GZ} ${MIRUKIWA_COPYRIGHT} DESTINATION share/doc/mirukiwa
          COMPONENT hack)
  list(APPEND components hack)
endif()
if(MIRUKIWA_WAYLAND)
  install(TARGETS mirukiwa-wayland RUNTIME DESTINATION bin COMPONENT wayland)
  install(FILES ${MIRUKIWA_WAYLAND_MAN_GZ} DESTINATION share/man/man6 COMPONENT wayland)
  # Where Debian keeps the user units that packages ship; nothing enables it.
  install(FILES ${CMAKE_SOURCE_DIR}/wayland/mirukiwa-wayland.service DESTINATION lib/systemd/user
          COMPONENT wayland)
  install(FILES ${MIRUKIWA_WAYLAND_CHANGELOG_GZ} ${MIRUKIWA_COPYRIGHT}
          DESTINATION share/doc/mirukiwa-wayland COMPONENT wayland)
  list(APPEND components wayland)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_PACKAGE_NAME mirukiwa)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MIRUKIWA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_HACK_PACKAGE_NAME mirukiwa)
set(CPACK_DEBIAN_HACK_PACKAGE_SECTION x11)
# Not a library dependency: the daemon that runs it. The program also runs on its own.
set(CPACK_DEBIAN_HACK_PACKAGE_RECOMMENDS xscreensaver)
# The summary line, then the long description.
set(CPACK_DEBIAN_HACK_DESCRIPTION
    "UFO display mode for XScreenSaver
Mirukiwa flies one to ten small UFOs over a background that starts black
and changes colour with every bounce off the edges of the screen. It is the
Mirukiwa screen saver for Windows as a display mode of XScreenSaver, with
its two settings (the number of UFOs and the milliseconds between frames)
in the XScreenSaver settings. MATE's screen saver lists it among its themes.")

set(CPACK_DEBIAN_WAYLAND_PACKAGE_NAME mirukiwa-wayland)
set(CPACK_DEBIAN_WAYLAND_PACKAGE_SECTION x11)
# Not a library dependency: what usually starts it on a Wayland desktop.
set(CPACK_DEBIAN_WAYLAND_PACKAGE_SUGGESTS swayidle)
set(CPACK_DEBIAN_WAYLAND_DESCRIPTION
    "UFO screen saver for Wayland desktops
Mirukiwa flies one to ten small UFOs over a background that starts black
and changes colour with every bounce off the edges of the screen. It is the
Mirukiwa screen saver for Windows on Wayland compositors with xdg-shell:
full screen on every output until a key or a pointer movement ends it,
started by an idle daemon such as swayidle, or waiting for the idle time
itself: its systemd user unit, off until it is turned on, shows it on GNOME,
KDE Plasma and sway after the idle time of the user's settings file, or a
minute before the desktop's own blank.")
include(CPack)
