# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# The static build's C library: musl in place of glibc, for whatever target
# the toolchain file names. The program needs no C++ library at run time (no
# exceptions, no heap, no iostreams), only libstdc++'s header-only templates,
# so the compiler and those headers stay; musl's headers, start files and
# libc.a take glibc's place. glibc's static start-up (CPU feature probing,
# IRELATIVE relocations, tunables) costs more than the whole of a run here.
#
# Included by CMakeLists.txt after project(), where the compiler's own search
# paths are known, once the target's row of cmake/targets.cmake has
# given VENDREL_MUSL_FOLDER (the name Debian's musl-dev installs under) and
# VENDREL_DEBIAN_ARCHITECTURE. musl is the one installed here, or, under
# VENDREL_MUSL_ROOT, the package the release fetched from the other Debian
# release's archive (packaging/fetch-musl) for a target whose musl the host's
# Debian lacks.
set(musl_include ${VENDREL_MUSL_ROOT}/usr/include/${VENDREL_MUSL_FOLDER})
set(musl_lib ${VENDREL_MUSL_ROOT}/usr/lib/${VENDREL_MUSL_FOLDER})
# Never a quiet fall back to glibc: without musl the build stops, naming the
# package and how to install it (for another architecture, once dpkg knows it).
vendrel_package_architectures(${CMAKE_HOST_SYSTEM_PROCESSOR} host_architecture unused unused)
set(architecture ${VENDREL_DEBIAN_ARCHITECTURE})
set(install "apt-get install musl-dev:${architecture}")
if(NOT architecture STREQUAL host_architecture)
  set(install "dpkg --add-architecture ${architecture} && apt-get update && ${install}")
endif()
foreach(file ${musl_include}/stdlib.h ${musl_lib}/libc.a ${musl_lib}/rcrt1.o ${musl_lib}/crti.o)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "the static build links musl, which musl-dev:${architecture} brings "
                        "(no ${file}): ${install}")
  endif()
endforeach()

# The compiler's own headers (stdarg.h, intrinsics) and libstdc++'s, in the
# compiler's order; glibc's are what is left out.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
                OUTPUT_VARIABLE compiler_include OUTPUT_STRIP_TRAILING_WHITESPACE)
set(cxx_includes ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
list(FILTER cxx_includes INCLUDE REGEX "/c\\+\\+/")

# musl has no kernel headers; the seccomp filter needs linux/ and asm/. Only
# those folders of the target's kernel headers (and valgrind's, below) are
# put on the path, so that no glibc header can stand in for a musl one.
find_path(kernel_linux linux/seccomp.h PATHS ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES}
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_path(kernel_asm asm/unistd.h PATHS ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES}
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT kernel_linux OR NOT kernel_asm)
  message(FATAL_ERROR "no kernel headers (linux/seccomp.h, asm/unistd.h) for this target")
endif()
set(kernel_include ${PROJECT_BINARY_DIR}/kernel-headers)
file(MAKE_DIRECTORY ${kernel_include})
file(CREATE_LINK ${kernel_linux}/linux ${kernel_include}/linux SYMBOLIC)
file(CREATE_LINK ${kernel_asm}/asm ${kernel_include}/asm SYMBOLIC)
file(CREATE_LINK ${kernel_linux}/asm-generic ${kernel_include}/asm-generic SYMBOLIC)
# valgrind's client requests, macros over the compiler's own headers alone,
# so that a run under valgrind here knows it and stays unconfined, as a glibc
# build's does: strict mode would refuse valgrind's own calls.
if(NOT CMAKE_CROSSCOMPILING AND EXISTS /usr/include/valgrind/valgrind.h)
  file(CREATE_LINK /usr/include/valgrind ${kernel_include}/valgrind SYMBOLIC)
endif()

set(musl_compile_options
    # No system folder but the ones listed here: glibc's headers are out.
    -nostdinc)
# Each folder joined to its flag, since CMake drops a repeated option.
foreach(folder ${cxx_includes} ${musl_include} ${compiler_include} ${kernel_include})
  list(APPEND musl_compile_options -isystem${folder})
endforeach()
list(APPEND musl_compile_options
     # libstdc++ was configured for glibc, and its os_defines.h asks glibc's
     # version; musl is none.
     "-D__GLIBC_PREREQ(major,minor)=0")
add_compile_options(${musl_compile_options})

set(musl_link_options
    # The driver takes the start files (rcrt1.o, crti.o, crtn.o) and libc.a
    # from musl's folder first, and the compiler's own (crtbeginS.o, libgcc.a)
    # from its own. Nothing of libstdc++.a is linked: the program calls
    # nothing of it, and the link fails if it ever does, libstdc++ being built
    # for glibc.
    -B${musl_lib})
# Every program of the build, the tests' own too, is linked static and
# position-independent (musl's dynamic loader is nowhere on this machine):
# musl's rcrt1.o starts a static PIE on every target, those whose glibc has
# no such start-up code too. ARM's and MIPS's compiler drivers would pass
# -static-pie on as a dynamic PIE with an interpreter, so the linker is told
# the static half directly, as the other targets' drivers tell it.
add_compile_options(-fPIE)
add_link_options(${musl_link_options} -static-pie -Wl,-Bstatic,--no-dynamic-linker,-z,text)
