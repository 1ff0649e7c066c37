# The Debian package (CPack) and what a Debian user expects with it: man pages, the changelog,
# the copyright file, bash completion, the AppStream entry. Included from CMakeLists.txt for the
# full build. scripts/package.sh builds the package and checks it with lintian, appstreamcli,
# desktop-file-validate and man.

# The project's own address for the package (the publisher's domain, named in the README).
set(GROSSUP_MAINTAINER "Grossup packaging <packaging@grossupsoftware.co.za>")
set(GROSSUP_HOMEPAGE "https://www.grossupsoftware.co.za/")
set(GROSSUP_APPSTREAM_ID za.co.grossupsoftware.grossup)
set(GROSSUP_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(GROSSUP_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/grossup)

# ---- the release as CHANGELOG.md names it: its top entry must be this version ----
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
file(STRINGS ${CMAKE_SOURCE_DIR}/CHANGELOG.md GROSSUP_RELEASE_HEADINGS REGEX "^## \\[")
list(GET GROSSUP_RELEASE_HEADINGS 0 GROSSUP_TOP_RELEASE)
if(GROSSUP_TOP_RELEASE MATCHES "^## \\[([^]]+)\\] - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])")
  set(GROSSUP_RELEASE_VERSION ${CMAKE_MATCH_1})
  set(GROSSUP_RELEASE_DATE ${CMAKE_MATCH_2})
else()
  message(FATAL_ERROR "CHANGELOG.md: the first release heading must read '## [VERSION] - YYYY-MM-DD'")
endif()
if(NOT GROSSUP_RELEASE_VERSION STREQUAL PROJECT_VERSION)
  # A build for testing goes on; making the package refuses (the install step below).
  message(WARNING "CHANGELOG.md's latest release is ${GROSSUP_RELEASE_VERSION}, the project is "
                  "${PROJECT_VERSION}: add the release to CHANGELOG.md before packaging")
  install(CODE "message(FATAL_ERROR \"CHANGELOG.md has no entry for ${PROJECT_VERSION} (its latest is ${GROSSUP_RELEASE_VERSION})\")")
endif()

find_program(GROSSUP_GZIP gzip REQUIRED)

# ---- man pages: docs/man/*.1.md through pandoc, every build ----
# Without pandoc the programs and tests still build (a developer's machine); the man pages are
# left out and installing or packaging fails, saying why. scripts/deps.sh installs pandoc.
find_program(GROSSUP_PANDOC pandoc)
set(GROSSUP_MAN_PAGES grossup grossup-cli)
set(GROSSUP_MAN_DIR ${CMAKE_BINARY_DIR}/man)
if(GROSSUP_PANDOC)
  set(outputs "")
  foreach(page ${GROSSUP_MAN_PAGES})
    string(TOUPPER ${page} title)
    add_custom_command(
      OUTPUT ${GROSSUP_MAN_DIR}/${page}.1 ${GROSSUP_MAN_DIR}/${page}.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${GROSSUP_MAN_DIR}
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/docs/man/${page}.1.md
              -DOUTPUT=${GROSSUP_MAN_DIR}/${page}.1 -DTITLE=${title} -DVERSION=${PROJECT_VERSION}
              -DDATE=${GROSSUP_RELEASE_DATE} -DPANDOC=${GROSSUP_PANDOC} -DGZIP=${GROSSUP_GZIP}
              -DCLI=$<TARGET_FILE:grossup-cli> -P ${CMAKE_SOURCE_DIR}/cmake/man_page.cmake
      DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${page}.1.md ${CMAKE_SOURCE_DIR}/cmake/man_page.cmake
              grossup-cli ${CMAKE_SOURCE_DIR}/CHANGELOG.md
      COMMENT "Building the man page ${page}(1)"
      VERBATIM)
    list(APPEND outputs ${GROSSUP_MAN_DIR}/${page}.1.gz)
    install(FILES ${GROSSUP_MAN_DIR}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${outputs})
else()
  message(WARNING "pandoc not found: no man pages; installing and packaging will fail "
                  "(scripts/deps.sh installs it)")
  install(CODE "message(FATAL_ERROR \"the man pages need pandoc, which was not found when this build was configured\")")
endif()

# ---- the package's changelog, made from CHANGELOG.md ----
add_custom_command(
  OUTPUT ${GROSSUP_PACKAGING_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GROSSUP_PACKAGING_DIR}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/CHANGELOG.md
          -DOUTPUT=${GROSSUP_PACKAGING_DIR}/changelog -DPACKAGE=grossup
          -DMAINTAINER=${GROSSUP_MAINTAINER} -DGZIP=${GROSSUP_GZIP}
          -P ${CMAKE_SOURCE_DIR}/cmake/debian_changelog.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/cmake/debian_changelog.cmake
  COMMENT "Building the package changelog from CHANGELOG.md"
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${GROSSUP_PACKAGING_DIR}/changelog.gz)

# ---- the AppStream entry, with this release ----
set(GROSSUP_METAINFO ${GROSSUP_PACKAGING_DIR}/${GROSSUP_APPSTREAM_ID}.metainfo.xml)
configure_file(data/${GROSSUP_APPSTREAM_ID}.metainfo.xml.in ${GROSSUP_METAINFO} @ONLY)

install(FILES ${GROSSUP_PACKAGING_DIR}/changelog.gz packaging/copyright DESTINATION ${GROSSUP_DOC_DIR})
install(FILES ${GROSSUP_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The static grossup-cli (CMakeLists.txt) is a deliberate choice lintian misreads as a library.
if(GROSSUP_CLI_IS_STATIC)
  install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME grossup)
endif()
install(FILES data/grossup-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME grossup-cli)

# ---- the package ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME grossup)
set(CPACK_PACKAGE_VENDOR "Grossup Software")
set(CPACK_PACKAGE_CONTACT "${GROSSUP_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "South African payroll tax calculators for the 2024/2025 tax year")
# The extended description; CPack puts the summary above it, indents it and marks the empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Grossup 2025 works out South African payroll figures for the tax year
1 March 2024 to 28 February 2025: PAYE with the medical scheme fees tax
credits, UIF and the skills development levy for a year, a month, a
fortnight, a week or a day, and the breakdown of the tax on a taxable income.
It also has salary-package calculators (net to gross, package to net), the
company car's fringe benefit, the travel-allowance deduction, and loan,
inflation and interest calculators.

Every calculator prints, with a preview and PDF export; the payroll printouts
come in English or Afrikaans. The same calculators run without a window
through grossup-cli, for scripts and payroll batches (JSON and CSV).")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${GROSSUP_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library dependency names them: the window-system plugins and
# the report font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core, libqt6charts6, libqt6svg6")
set(CPACK_STRIP_FILES ON)
include(CPack)
