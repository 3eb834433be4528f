# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# MIPS Linux, o32: big-endian, 32-bit.
set(TRIPLE mips-linux-gnu)
set(COMPILER_PACKAGE g++-mips-linux-gnu)
set(QEMU_ARCH mips)
set(CMAKE_SYSTEM_PROCESSOR mips)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
