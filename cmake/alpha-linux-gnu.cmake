# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# Alpha Linux: little-endian, 64-bit.
set(TRIPLE alpha-linux-gnu)
set(COMPILER_PACKAGE g++-alpha-linux-gnu)
set(QEMU_ARCH alpha)
set(CMAKE_SYSTEM_PROCESSOR alpha)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
