# Writes the AppStream metainfo from its template. Used while configuring, and as a script
# (cmake -D... -P Metainfo.cmake) by the tests, with these set:
#   METAINFO_TEMPLATE, METAINFO_OUTPUT  the template and the file to write
#   CHANGELOG                           CHANGELOG.md, which dates the release
#   PROJECT_VERSION                     the version released
#   SCREENSHOT_URL                      where the screenshot is on the web; empty for none
file(STRINGS "${CHANGELOG}" release_line REGEX "^## \\[${PROJECT_VERSION}\\] - ")
if(release_line MATCHES " - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
  set(KORVANEL_RELEASE_DATE ${CMAKE_MATCH_1})
else()
  message(FATAL_ERROR "${CHANGELOG} has no dated entry for ${PROJECT_VERSION}")
endif()

# AppStream wants the screenshot as a web address; without one, the metainfo has none.
set(KORVANEL_METAINFO_SCREENSHOT "")
if(SCREENSHOT_URL)
  string(CONCAT KORVANEL_METAINFO_SCREENSHOT
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>The window: five indicators as a cross and the status light</caption>\n"
    "      <image>${SCREENSHOT_URL}</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()
configure_file("${METAINFO_TEMPLATE}" "${METAINFO_OUTPUT}" @ONLY)
