# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# MIPS Linux, n64: big-endian, 64-bit.
set(TRIPLE mips64-linux-gnuabi64)
set(COMPILER_PACKAGE g++-mips64-linux-gnuabi64)
set(QEMU_ARCH mips64)
set(CMAKE_SYSTEM_PROCESSOR mips64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
