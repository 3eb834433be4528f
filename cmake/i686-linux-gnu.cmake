# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# 32-bit x86 Linux: little-endian, 32-bit. This x86-64 kernel runs its
# programs natively, through the target's own dynamic loader; qemu-i386 is
# not used because it mishandles a signal sent from one thread to another.
set(TRIPLE i686-linux-gnu)
# Debian's package of its compiler: the triple, hyphens for underscores.
set(COMPILER_PACKAGE g++-i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/i686-linux-gnu/lib/ld-linux.so.2 --library-path
                                  /usr/i686-linux-gnu/lib)
set(VENDREL_RUNNER loader)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
