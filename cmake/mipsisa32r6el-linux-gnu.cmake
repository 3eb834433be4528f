# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# 32-bit MIPS Linux, release 6, the o32 ABI: little-endian, 32-bit;
# its calls are numbered from 4000, as release 2's. qemu-mipsel takes the
# processor from the program's own header.
set(TRIPLE mipsisa32r6el-linux-gnu)
# Debian's package of its compiler: the triple, hyphens for underscores.
set(COMPILER_PACKAGE g++-mipsisa32r6el-linux-gnu)
set(QEMU_ARCH mipsel)
set(CMAKE_SYSTEM_PROCESSOR mipsisa32r6el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
