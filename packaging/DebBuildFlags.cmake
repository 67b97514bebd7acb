# KORVANEL_DEB_FLAGS: build with the flags Debian builds its packages with, as dpkg-buildflags
# gives them with every hardening feature on (PIE, stack protector, fortified libc calls,
# read-only relocations, immediate binding). The README's package commands turn it on; a
# plain source build keeps CMake's own flags. Included before any target is defined, so the
# flags reach every target.
option(KORVANEL_DEB_FLAGS "Build with Debian's hardened flags from dpkg-buildflags" OFF)

if(KORVANEL_DEB_FLAGS)
  find_program(KORVANEL_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT KORVANEL_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "KORVANEL_DEB_FLAGS needs dpkg-buildflags: install dpkg-dev")
  endif()
  # Run from the source folder: its path is what -ffile-prefix-map takes out of the binary.
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${KORVANEL_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${status})")
    endif()
    separate_arguments(deb_${kind} UNIX_COMMAND "${flags}")
  endforeach()
  # After the build type's flags on the command line, so Debian's -O2 wins over -O3.
  add_compile_options(${deb_CPPFLAGS} ${deb_CXXFLAGS})
  add_link_options(${deb_LDFLAGS})
  message(STATUS "Debian build flags: ${deb_CPPFLAGS} ${deb_CXXFLAGS} | ${deb_LDFLAGS}")
endif()
