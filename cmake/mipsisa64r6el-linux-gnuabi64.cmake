# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# 64-bit MIPS Linux, release 6, the n64 ABI: little-endian, 64-bit;
# its calls are numbered from 5000, as release 2's. qemu-mips64el takes the
# processor from the program's own header.
set(TRIPLE mipsisa64r6el-linux-gnuabi64)
# Debian's package of its compiler: the triple, hyphens for underscores.
set(COMPILER_PACKAGE g++-mipsisa64r6el-linux-gnuabi64)
set(QEMU_ARCH mips64el)
set(CMAKE_SYSTEM_PROCESSOR mipsisa64r6el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
