# The Debian package of the X11 hack, made by CPack from the native build
# (`cmake --build --preset native --target package`, or cpack in build/native): the program in
# XScreenSaver's folder of display modes, its settings description, its manual page, the
# copyright and the changelog. The libraries it depends on are found by dpkg-shlibdeps from
# what the program links, not listed here.
install(TARGETS mirukiwa RUNTIME DESTINATION libexec/xscreensaver)
install(FILES ${MIRUKIWA_XML} DESTINATION share/xscreensaver/config)
install(FILES ${MIRUKIWA_MAN_GZ} DESTINATION share/man/man6)
install(FILES ${MIRUKIWA_CHANGELOG_GZ} ${CMAKE_SOURCE_DIR}/x11/copyright
        DESTINATION share/doc/mirukiwa)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirukiwa)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MIRUKIWA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not a library dependency: the daemon that runs it. The program also runs on its own.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xscreensaver)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "UFO display mode for XScreenSaver")
# The long description, below the summary line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Mirukiwa flies one to ten small UFOs over a background that starts black
and changes colour with every bounce off the edges of the screen. It is the
Mirukiwa screen saver for Windows as a display mode of XScreenSaver, with
its two settings (the number of UFOs and the milliseconds between frames)
in the XScreenSaver settings.")
include(CPack)
