# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# AArch64 Linux: little-endian, 64-bit.
set(TRIPLE aarch64-linux-gnu)
# Debian's package of its compiler: the triple, hyphens for underscores.
set(COMPILER_PACKAGE g++-aarch64-linux-gnu)
set(QEMU_ARCH aarch64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
