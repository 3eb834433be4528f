# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# What every Linux cross build with Debian's GNU toolchains shares. The file
# naming the target sets TRIPLE, COMPILER_PACKAGE (the Debian package of its
# compiler, which CI's set-up and the release's test read from that line)
# and CMAKE_SYSTEM_PROCESSOR and includes this;
# its programs run here under qemu's user-mode emulation unless it names an
# emulator of its own; VENDREL_RUNNER says which, for the tests.
set(CMAKE_SYSTEM_NAME Linux)
find_program(VENDREL_CROSS_CXX ${TRIPLE}-g++)
if(NOT VENDREL_CROSS_CXX)
  message(FATAL_ERROR "this target builds with ${TRIPLE}-g++, which ${COMPILER_PACKAGE} brings")
endif()
set(CMAKE_C_COMPILER ${TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VENDREL_CROSS_CXX})
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(VENDREL_QEMU qemu-${QEMU_ARCH})
  if(NOT VENDREL_QEMU)
    message(FATAL_ERROR "this target's tests run under qemu-${QEMU_ARCH}, which qemu-user brings")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VENDREL_QEMU} -L /usr/${TRIPLE})
  set(VENDREL_RUNNER qemu)
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
