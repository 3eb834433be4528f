# The one mapping from the processor CMake names a target by to Debian's and
# RPM's names for it. Included by packages.cmake; run as a script it prints
# one processor's two names, for the release's test:
#   cmake -DPROCESSOR=aarch64 -P packaging/architectures.cmake   ->  arm64 aarch64
set(VENDREL_ARCHITECTURES
    # processor  Debian   RPM
    x86_64       amd64    x86_64
    aarch64      arm64    aarch64
    i686         i386     i686
    armv7l       armhf    armv7l
    riscv64      riscv64  riscv64
    s390x        s390x    s390x
    ppc64le      ppc64el  ppc64le)

# Sets `debian` and `rpm` in the caller to the processor's names, or to
# nothing where the processor is not listed.
function(vendrel_package_architectures processor debian rpm)
  list(FIND VENDREL_ARCHITECTURES ${processor} at)
  set(${debian} "" PARENT_SCOPE)
  set(${rpm} "" PARENT_SCOPE)
  math(EXPR row "${at} % 3")
  if(at GREATER_EQUAL 0 AND row EQUAL 0)
    math(EXPR debian_at "${at} + 1")
    math(EXPR rpm_at "${at} + 2")
    list(GET VENDREL_ARCHITECTURES ${debian_at} debian_name)
    list(GET VENDREL_ARCHITECTURES ${rpm_at} rpm_name)
    set(${debian} ${debian_name} PARENT_SCOPE)
    set(${rpm} ${rpm_name} PARENT_SCOPE)
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  vendrel_package_architectures("${PROCESSOR}" debian rpm)
  if(NOT debian)
    message(FATAL_ERROR "no package architecture for the processor '${PROCESSOR}'")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${debian} ${rpm}")
endif()
