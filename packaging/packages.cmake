# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# The Debian and RPM packages, made by CPack from what the project installs:
#   cpack -G DEB (or RPM) --config build/CPackConfig.cmake
# A cross build packages for its own architecture.
set(CPACK_PACKAGE_NAME vendrel)
set(CPACK_PACKAGE_VENDOR "The vendrel developers")
set(CPACK_PACKAGE_CONTACT ${VENDREL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tell whether a day, month and year form a date that exists")
set(CPACK_PACKAGE_DESCRIPTION
    "vendrel asks for a date as three integers (day, month and year) and tells\n\
whether that date exists in the Gregorian calendar, applied to every year\n\
from 1 on. It writes one prompt and one verdict, at a terminal or in a pipe,\n\
so that scripts can check dates by the thousand.")
set(CPACK_STRIP_FILES ON)

# Debian's and RPM's names for the architecture of the build's target
# (CMakeLists.txt asks the mapping), which the package test checks too.
if(VENDREL_DEBIAN_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VENDREL_DEBIAN_ARCHITECTURE})
  set(CPACK_RPM_PACKAGE_ARCHITECTURE ${VENDREL_RPM_ARCHITECTURE})
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps reads the host's libraries only. For another architecture,
# or where it is missing, the C library's version comes from the binary
# itself, when it is packaged (see cpack-options.cmake).
set(CPACK_VENDREL_BINARY ${PROJECT_BINARY_DIR}/vendrel)
# Each package installs its own components (cpack-options.cmake): the .deb
# Debian's forms of the copyright and changelog, the .rpm the documents as
# they are, its licence marked as such.
set(CPACK_VENDREL_BUILD ${PROJECT_BINARY_DIR})
set(CPACK_VENDREL_READELF ${CMAKE_READELF})
if(CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-options.cmake)
# Each .deb the same bytes on any file system and under any umask, its
# files at the source's time (SOURCE_DATE_EPOCH, or the one the source holds).
set(CPACK_VENDREL_AR ${CMAKE_AR})
set(CPACK_VENDREL_SOURCE ${PROJECT_SOURCE_DIR})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb-reproducible.cmake)

# RPM: a file name in the distributions' form, the licence by its SPDX name,
# and no claim on the folders every system has.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_URL "https://vendrel.example.org/")
set(CPACK_RPM_PACKAGE_SUMMARY "Tell whether a day, month and year form a date that exists")
set(CPACK_RPM_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1 /usr/share/licenses)
# CHANGELOG.md's entries, newest first, in RPM's form; the licence marked
# as such; a group the RPM distributions use.
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm-changelog)
set(CPACK_RPM_USER_FILELIST "%license /usr/${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME}/LICENSE")
set(CPACK_RPM_PACKAGE_GROUP "Applications/Text")
# The build host and time stay out of the package, file times are those of
# the release's commit (SOURCE_DATE_EPOCH), and rpm's own stripping and
# compressing, which know the host's architecture only, are left to CPack.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${VENDREL_MAINTAINER}
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _build_id_links none
%define debug_package %{nil}
%define __os_install_post %{nil}")

set(CPACK_GENERATOR DEB)
include(CPack)
