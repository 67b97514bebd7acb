# `cpack -G DEB` in the build tree makes korvanel_<version>_<arch>.deb. Included after the
# install rules, since CPack packs what they install. Build with -DKORVANEL_DEB_FLAGS=ON
# (DebBuildFlags.cmake) so the package has Debian's hardening.
set(CPACK_PACKAGE_NAME korvanel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KORVANEL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drive a USB HID launcher from the keyboard or a script")
# One line per line of the control file, none longer than 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "korvanel turns, tilts and fires a USB HID launcher (vendor 0x1941, product\n"
  "0x8021). Its small window shows the launcher's controls as a cross and a status\n"
  "light: the arrow keys move the launcher, Space fires and Ctrl slows the motion.\n"
  "\n"
  "From the command line, as in korvanel 2000 left fire, it holds the given\n"
  "controls for the given time, stops the launcher and exits, so scripts and\n"
  "timers can drive it without a display.\n"
  "\n"
  "Once it has timed the launcher's travel (korvanel --calibrate), it aims at\n"
  "degrees or at the targets named in its settings file, and fires: as in\n"
  "korvanel --aim alice --fire, when a build breaks, say.\n"
  "\n"
  "Other programs drive the launcher through its service on the session bus\n"
  "(korvanel --service, io.github.korvanel.Korvanel1). D-Bus starts the service\n"
  "at the first call, through its systemd user unit where systemd runs the\n"
  "session.\n"
  "\n"
  "A udev rule gives the user at the seat access to the launcher, with no group\n"
  "to join and no device open to everyone.")
set(CPACK_GENERATOR DEB)
# The package puts the files where they say they are: under the install prefix they were
# configured for, which for a .deb must be /usr (deb/Checks.cmake refuses any other).
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_KORVANEL_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})

# The program's files, and the component with Debian's changelog and copyright file.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};korvanel;Unspecified;/" "${CMAKE_BINARY_DIR};korvanel;deb;/")
# Strip.cmake strips as Debian does; CPack's own stripping keeps the compiler's notes.
set(CPACK_STRIP_FILES OFF)
set(CPACK_KORVANEL_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/deb/Strip.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# dpkg-shlibdeps (dpkg-dev) finds the Qt 6 and libudev packages the binary links with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# qt6-wayland: the window on a Wayland desktop without going through Xwayland.
# ca-certificates: the watch reaches its CI over HTTPS with the system's certificates.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev, qt6-wayland, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_SOURCE_DIR}/deb/postinst ${CMAKE_CURRENT_SOURCE_DIR}/deb/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Refuses a package that would claim no dependencies at all (no dpkg-shlibdeps) or whose
# files would name paths it does not install to.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/deb/Checks.cmake)

include(CPack)
