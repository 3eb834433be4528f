# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# Read by cpack as it makes each package (CPACK_PROJECT_CONFIG_FILE).
#
# What each package installs: the program and its manual page, and beside
# them Debian's copyright and changelog in the .deb, the project's documents
# and its licence in the .rpm.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_VENDREL_BUILD};vendrel;program;/"
                                   "${CPACK_VENDREL_BUILD};vendrel;debian;/")
else()
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_VENDREL_BUILD};vendrel;program;/"
                                   "${CPACK_VENDREL_BUILD};vendrel;documents;/"
                                   "${CPACK_VENDREL_BUILD};vendrel;rpm;/")
endif()
#
# A Debian package for an architecture other than the host's, which
# dpkg-shlibdeps cannot read the C library of, or made where dpkg-shlibdeps
# is missing, depends on libc6 from the newest GLIBC_ symbol version the
# binary asks for: the version that Debian's symbols file for libc6 gives
# such a symbol. A package is never made without its Depends.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
  # Asked to run, as CPack itself will: a file of that name is not enough.
  execute_process(COMMAND dpkg-shlibdeps --version RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(STATUS "dpkg-shlibdeps (dpkg-dev) is missing: Depends is read from the program's "
                   "symbol versions instead")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  endif()
endif()
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
  execute_process(COMMAND ${CPACK_VENDREL_READELF} --version-info --wide ${CPACK_VENDREL_BINARY}
                  OUTPUT_VARIABLE versions RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot read the symbol versions of ${CPACK_VENDREL_BINARY}")
  endif()
  string(REGEX MATCHALL "GLIBC_[0-9][0-9.]*" names "${versions}")
  if(NOT names)
    message(FATAL_ERROR "${CPACK_VENDREL_BINARY} asks for no version of the C library")
  endif()
  set(newest 0)
  foreach(name IN LISTS names)
    string(REPLACE "GLIBC_" "" version ${name})
    if(version VERSION_GREATER newest)
      set(newest ${version})
    endif()
  endforeach()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest})")
endif()
