# What an install holds besides the programs and the example units: the manual pages,
# compressed as Debian installs them, the copyright file made from LICENSE and the changelog;
# then the Debian package's control fields for cpack -G DEB.

set(CPACK_PACKAGE_NAME marfin)
set(CPACK_PACKAGE_CONTACT "marfin maintainers <maintainers@marfin.invalid>")

# Manual pages: gzip -9n keeps no name and no time stamp, so a build gives the same bytes.
find_program(MARFIN_GZIP gzip REQUIRED)
set(marfin_man_dir ${CMAKE_CURRENT_BINARY_DIR}/man)
set(marfin_man_pages)
foreach(page marfin.1 marfin-view.1 marfin.5)
  string(REGEX MATCH "[0-9]$" man_section ${page})
  add_custom_command(
    OUTPUT ${marfin_man_dir}/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/docs/${page} ${marfin_man_dir}/${page}
    COMMAND ${MARFIN_GZIP} -9nf ${marfin_man_dir}/${page}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/docs/${page}
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  install(FILES ${marfin_man_dir}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${man_section})
  list(APPEND marfin_man_pages ${marfin_man_dir}/${page}.gz)
endforeach()

# The changelog, whose first entry must be this version.
set(marfin_changelog ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/changelog)
file(STRINGS ${marfin_changelog} changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^marfin \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog begins '${changelog_head}', not an entry for ${PROJECT_VERSION}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${marfin_changelog})
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${marfin_changelog} ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog
  COMMAND ${MARFIN_GZIP} -9nf ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog
  DEPENDS ${marfin_changelog}
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(marfin_docs ALL DEPENDS ${marfin_man_pages} ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The copyright file in Debian's machine-readable format: the holder and the licence text
# of LICENSE, the text indented by one blank and an empty line written as " .".
set(marfin_license ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${marfin_license})
file(READ ${marfin_license} license_text)
if(NOT license_text MATCHES "Copyright \\(c\\) ([^\n]+)\n+(Permission [^\n].*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE lacks its 'Copyright (c) ...' line or the permission notice after it")
endif()
set(MARFIN_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n\n" "\n.\n" MARFIN_LICENSE_TEXT " ${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " MARFIN_LICENSE_TEXT "${MARFIN_LICENSE_TEXT}")
configure_file(packaging/debian/copyright.in doc/copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The package: its version is the project's, its Depends come from dpkg-shlibdeps on the
# installed programs (libc only: the C++ runtime is linked in), and they are stripped.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "QWK import statistics bulletins for BBS sysops")
set(CPACK_PACKAGE_DESCRIPTION [=[
After a bulletin-board system has imported a batch of QWK mail, marfin reads
the import log and the BBS's conference configuration (MCONF.DAT, SYSDAT1.DAT),
counts the messages imported into each conference, grouped by mail network,
and writes two display files for the BBS's callers: a plain report in code
page 437 with BBS display codes, and a colour report with ANSI sequences.
The BBS's own files are only read, and a report is replaced only by a
complete new one.

marfin-view shows either report on a terminal or turns it into one
self-contained web page.]=])
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The mail history (--history) loads libsqlite3 when it is used, which dpkg-shlibdeps cannot
# see: a recommendation, as for every library a program opens itself.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsqlite3-0 (>= 3.38)")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
