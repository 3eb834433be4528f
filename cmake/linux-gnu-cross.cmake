# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# What every Linux cross build with Debian's GNU toolchains shares. The file
# naming the target sets TRIPLE, COMPILER_PACKAGE (the Debian package of its
# compiler, which CI's set-up and the release's test read from that line)
# and CMAKE_SYSTEM_PROCESSOR and includes this; a target that another
# triple's compiler builds with a flag of its own (MIPS n32: the 64-bit
# compiler with -mabi=n32) sets COMPILER_TRIPLE to that triple and
# COMPILER_FLAGS to the flags (qemu then finds the loader and C library
# under that triple's folder);
# its programs run here under qemu's user-mode emulation unless it names an
# emulator of its own; VENDREL_RUNNER says which, for the tests.
set(CMAKE_SYSTEM_NAME Linux)
if(NOT COMPILER_TRIPLE)
  set(COMPILER_TRIPLE ${TRIPLE})
endif()
string(STRIP "${COMPILER_TRIPLE}-g++ ${COMPILER_FLAGS}" compiler)
find_program(VENDREL_CROSS_CXX ${COMPILER_TRIPLE}-g++)
if(NOT VENDREL_CROSS_CXX)
  message(FATAL_ERROR "this target builds with ${compiler}, and there is no ${COMPILER_TRIPLE}-g++: "
                      "${COMPILER_PACKAGE} brings it")
endif()
# The compiler may be there without its multilib for these flags (GCC then
# falls back on the default's libraries): the C++ library must be found in
# the flags' multilib folder, the C library's start file in their own.
if(COMPILER_FLAGS)
  separate_arguments(flags UNIX_COMMAND "${COMPILER_FLAGS}")
  # Each answer's folder, its last part, and the part the flags' own
  # folders end in: multilib's n32 and lib32, say.
  set(folders "")
  foreach(ask multi-directory multi-os-directory file-name=libstdc++.so file-name=crt1.o)
    execute_process(COMMAND ${VENDREL_CROSS_CXX} ${flags} -print-${ask}
                    OUTPUT_VARIABLE answer OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(ask MATCHES "^file-name")
      get_filename_component(answer "${answer}" DIRECTORY)
    endif()
    get_filename_component(answer "${answer}" NAME)
    list(APPEND folders "${answer}")
  endforeach()
  list(GET folders 0 multilib)
  list(GET folders 1 os_folder)
  list(GET folders 2 cxx_library_folder)
  list(GET folders 3 start_file_folder)
  if(NOT multilib STREQUAL cxx_library_folder OR NOT os_folder STREQUAL start_file_folder)
    message(FATAL_ERROR "this target builds with ${compiler}, and ${COMPILER_TRIPLE}-g++ has no "
                        "C and C++ libraries for ${COMPILER_FLAGS}: ${COMPILER_PACKAGE} brings them")
  endif()
  set(CMAKE_C_FLAGS_INIT "${COMPILER_FLAGS}")
  set(CMAKE_CXX_FLAGS_INIT "${COMPILER_FLAGS}")
  set(CMAKE_EXE_LINKER_FLAGS_INIT "${COMPILER_FLAGS}")
  set(CMAKE_SHARED_LINKER_FLAGS_INIT "${COMPILER_FLAGS}")
  set(CMAKE_MODULE_LINKER_FLAGS_INIT "${COMPILER_FLAGS}")
endif()
set(CMAKE_C_COMPILER ${COMPILER_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VENDREL_CROSS_CXX})
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(VENDREL_QEMU qemu-${QEMU_ARCH})
  if(NOT VENDREL_QEMU)
    message(FATAL_ERROR "this target's tests run under qemu-${QEMU_ARCH}, which qemu-user brings")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VENDREL_QEMU} -L /usr/${COMPILER_TRIPLE})
  set(VENDREL_RUNNER qemu)
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${COMPILER_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
