# KORVANEL_BASH_COMPLETION_DIR: where bash-completion loads korvanel's completion from, as
# its pkg-config file says. Under its prefix, the folder is kept relative, so it follows the
# install prefix (bash-completion also reads /usr/local/share). Included where the
# completion is installed and where it is tested.
if(NOT DEFINED KORVANEL_BASH_COMPLETION_DIR)
  set(completion_dir_found share/bash-completion/completions)
  pkg_get_variable(completion_dir bash-completion completionsdir)
  pkg_get_variable(completion_prefix bash-completion prefix)
  if(completion_dir AND completion_prefix)
    file(RELATIVE_PATH completion_dir_relative "${completion_prefix}" "${completion_dir}")
    if(completion_dir_relative MATCHES "^\\.\\./")
      set(completion_dir_found "${completion_dir}")
    else()
      set(completion_dir_found "${completion_dir_relative}")
    endif()
  endif()
  set(KORVANEL_BASH_COMPLETION_DIR "${completion_dir_found}" CACHE PATH
    "bash-completion's folder for completions, relative to the install prefix or absolute")
endif()
