# The one mapping from the processor CMake names a target by to Debian's and
# RPM's names for it, to the folder Debian's musl-dev installs musl under for
# it, and to the Debian releases whose archive has that musl-dev: the static
# build keeps glibc for a target whose musl the host's Debian lacks (unless
# it is installed all the same). Included by CMakeLists.txt; run as a script
# it prints one processor's package names, for the release's test, or the
# Debian architectures whose musl the static builds link here, for CI:
#   cmake -DPROCESSOR=aarch64 -P packaging/architectures.cmake   ->  arm64 aarch64
#   cmake -DMUSL=ON -P packaging/architectures.cmake             ->  amd64 arm64 ...
# RPM names hard-float ARMv7 armv7hl, on a chain apart from armv7l's.
set(VENDREL_ARCHITECTURES
    # processor  Debian   RPM      musl                   in Debian
    x86_64       amd64    x86_64   x86_64-linux-musl      12,13
    aarch64      arm64    aarch64  aarch64-linux-musl     12,13
    i686         i386     i686     i386-linux-musl        12,13
    armv7l       armhf    armv7hl  arm-linux-musleabihf   12,13
    armv5tel     armel    armv5tel arm-linux-musleabi     12,13
    mipsel       mipsel   mipsel   mipsel-linux-musl      12
    mips64el     mips64el mips64el mips64el-linux-musl    12
    riscv64      riscv64  riscv64  riscv64-linux-musl     13
    s390x        s390x    s390x    s390x-linux-musl       12,13
    ppc64le      ppc64el  ppc64le  powerpc64le-linux-musl 12,13)
set(vendrel_architecture_columns 5)

# The host's Debian release, read once: its major number, or, on a release
# newer than any the mapping names (testing, unstable) or no Debian at all,
# the newest the mapping names.
set(vendrel_newest_release 13)
set(vendrel_host_release ${vendrel_newest_release})
if(EXISTS /etc/debian_version)
  file(STRINGS /etc/debian_version debian_version LIMIT_COUNT 1)
  if(debian_version MATCHES "^([0-9]+)" AND CMAKE_MATCH_1 LESS vendrel_newest_release)
    set(vendrel_host_release ${CMAKE_MATCH_1})
  endif()
endif()

# Sets `debian`, `rpm` and `musl` in the caller to the processor's names, or
# to nothing where the processor is not listed; musl to nothing too where
# the host's Debian has none for it and none is installed.
function(vendrel_package_architectures processor debian rpm musl)
  foreach(name debian rpm musl)
    set(${${name}} "" PARENT_SCOPE)
  endforeach()
  list(FIND VENDREL_ARCHITECTURES ${processor} at)
  math(EXPR row "${at} % ${vendrel_architecture_columns}")
  if(at LESS 0 OR NOT row EQUAL 0)
    return()
  endif()
  foreach(column debian_name rpm_name musl_folder releases)
    math(EXPR at "${at} + 1")
    list(GET VENDREL_ARCHITECTURES ${at} ${column})
  endforeach()
  string(REPLACE "," ";" releases ${releases})
  list(FIND releases ${vendrel_host_release} listed)
  if(listed LESS 0 AND NOT EXISTS /usr/lib/${musl_folder}/libc.a)
    set(musl_folder "")
  endif()
  set(${debian} ${debian_name} PARENT_SCOPE)
  set(${rpm} ${rpm_name} PARENT_SCOPE)
  set(${musl} ${musl_folder} PARENT_SCOPE)
endfunction()

# Sets `processors` in the caller to every processor the mapping has a row for.
function(vendrel_processors processors)
  set(listed "")
  list(LENGTH VENDREL_ARCHITECTURES length)
  math(EXPR last "${length} - 1")
  foreach(at RANGE 0 ${last} ${vendrel_architecture_columns})
    list(GET VENDREL_ARCHITECTURES ${at} processor)
    list(APPEND listed ${processor})
  endforeach()
  set(${processors} ${listed} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(MUSL)
    vendrel_processors(processors)
    set(listed "")
    foreach(processor ${processors})
      vendrel_package_architectures(${processor} debian rpm musl)
      if(musl)
        list(APPEND listed ${debian})
      endif()
    endforeach()
    list(JOIN listed " " listed)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${listed}")
    return()
  endif()
  vendrel_package_architectures("${PROCESSOR}" debian rpm musl)
  if(NOT debian)
    message(FATAL_ERROR "no package architecture for the processor '${PROCESSOR}'")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${debian} ${rpm}")
endif()
