# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# 32-bit MIPS Linux, the o32 ABI (Debian's mipsel): little-endian, 32-bit;
# its calls are numbered from 4000.
set(TRIPLE mipsel-linux-gnu)
# Debian's package of its compiler: the triple, hyphens for underscores.
set(COMPILER_PACKAGE g++-mipsel-linux-gnu)
set(QEMU_ARCH mipsel)
set(CMAKE_SYSTEM_PROCESSOR mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
