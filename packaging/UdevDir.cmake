# KORVANEL_UDEV_DIR: udev's own directory, whose rules.d gets the launcher rule. udev reads
# rules only from its own directories, never from under /usr/local, so this does not follow
# the install prefix. Included where the rule is installed and where it is tested.
if(NOT DEFINED KORVANEL_UDEV_DIR)
  pkg_get_variable(udev_dir_found udev udevdir)
  if(NOT udev_dir_found)
    set(udev_dir_found /usr/lib/udev)
  endif()
  set(KORVANEL_UDEV_DIR "${udev_dir_found}" CACHE PATH "udev's directory; the rule goes into its rules.d")
endif()
