# Read by cpack for each generator it runs.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(KORVANEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT KORVANEL_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps not found: install dpkg-dev to make the .deb")
  endif()
  # The D-Bus service file, the user unit, korvanel(1) and the program itself name the paths
  # of the prefix the build was configured with, and Debian's packages install under /usr.
  if(NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr" OR
     NOT CPACK_KORVANEL_INSTALL_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR "the .deb installs under /usr, and this build is configured for "
      "${CPACK_KORVANEL_INSTALL_PREFIX}: configure it with -DCMAKE_INSTALL_PREFIX=/usr")
  endif()
endif()
