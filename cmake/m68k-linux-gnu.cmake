# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# Motorola 68000 Linux: big-endian, 32-bit.
set(TRIPLE m68k-linux-gnu)
set(COMPILER_PACKAGE g++-m68k-linux-gnu)
set(QEMU_ARCH m68k)
set(CMAKE_SYSTEM_PROCESSOR m68k)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
