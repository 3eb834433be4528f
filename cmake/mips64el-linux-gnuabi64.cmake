# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# 64-bit MIPS Linux, the n64 ABI (Debian's mips64el): little-endian, 64-bit;
# its calls are numbered from 5000.
set(TRIPLE mips64el-linux-gnuabi64)
# Debian's package of its compiler: the triple, hyphens for underscores.
set(COMPILER_PACKAGE g++-mips64el-linux-gnuabi64)
set(QEMU_ARCH mips64el)
set(CMAKE_SYSTEM_PROCESSOR mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
