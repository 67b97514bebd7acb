# Read by cpack for each generator it runs.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(KORVANEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT KORVANEL_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps not found: install dpkg-dev to make the .deb")
  endif()
endif()
