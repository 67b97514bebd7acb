# `cpack -G DEB` in the build tree makes korvanel_<version>_<arch>.deb. Included after the
# install rules, since CPack packs what they install.
set(CPACK_PACKAGE_NAME korvanel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "korvanel developers <korvanel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drive a USB HID launcher from the keyboard or a script")
set(CPACK_PACKAGE_DESCRIPTION
  "korvanel turns, tilts and fires a USB HID launcher (vendor 0x1941, product 0x8021) from a small window with the keyboard, or for a given time from the command line. A udev rule gives the user at the seat access to the launcher.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# dpkg-shlibdeps (dpkg-dev) finds the Qt 6 and libudev packages the binary links with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS udev)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/deb/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Without dpkg-shlibdeps the package would claim no dependencies at all: refuse instead.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/deb/RequireShlibdeps.cmake)

include(CPack)
