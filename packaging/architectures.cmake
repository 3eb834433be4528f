# The one mapping from the processor CMake names a target by to Debian's and
# RPM's names for it, and to the folder Debian's musl-dev installs musl under
# for it ("-" where Debian has no musl: the static build keeps glibc there).
# Included by CMakeLists.txt; run as a script it prints one processor's
# package names, for the release's test:
#   cmake -DPROCESSOR=aarch64 -P packaging/architectures.cmake   ->  arm64 aarch64
set(VENDREL_ARCHITECTURES
    # processor  Debian   RPM      musl
    x86_64       amd64    x86_64   x86_64-linux-musl
    aarch64      arm64    aarch64  aarch64-linux-musl
    i686         i386     i686     i386-linux-musl
    armv7l       armhf    armv7l   arm-linux-musleabihf
    armv5tel     armel    armv5tel arm-linux-musleabi
    mipsel       mipsel   mipsel   mipsel-linux-musl
    mips64el     mips64el mips64el mips64el-linux-musl
    riscv64      riscv64  riscv64  -
    s390x        s390x    s390x    s390x-linux-musl
    ppc64le      ppc64el  ppc64le  powerpc64le-linux-musl)
set(vendrel_architecture_columns 4)

# Sets `debian`, `rpm` and `musl` in the caller to the processor's names, or
# to nothing where the processor is not listed (musl to nothing too where
# Debian has none for it).
function(vendrel_package_architectures processor debian rpm musl)
  list(FIND VENDREL_ARCHITECTURES ${processor} at)
  foreach(name debian rpm musl)
    set(${${name}} "" PARENT_SCOPE)
  endforeach()
  math(EXPR row "${at} % ${vendrel_architecture_columns}")
  if(at GREATER_EQUAL 0 AND row EQUAL 0)
    foreach(name debian rpm musl)
      math(EXPR at "${at} + 1")
      list(GET VENDREL_ARCHITECTURES ${at} value)
      if(NOT value STREQUAL "-")
        set(${${name}} ${value} PARENT_SCOPE)
      endif()
    endforeach()
  endif()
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
  vendrel_package_architectures("${PROCESSOR}" debian rpm musl)
  if(NOT debian)
    message(FATAL_ERROR "no package architecture for the processor '${PROCESSOR}'")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${debian} ${rpm}")
endif()
