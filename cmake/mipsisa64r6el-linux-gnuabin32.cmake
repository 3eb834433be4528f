# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# 64-bit MIPS Linux, release 6, the n32 ABI: little-endian, 32-bit pointers on a
# 64-bit processor; its calls are numbered from 6000. Debian builds it with
# the n64 compiler and -mabi=n32, whose multilib package puts the C library
# and its loader under that triple's lib32, where qemu-mipsn32el finds them.
set(TRIPLE mipsisa64r6el-linux-gnuabin32)
set(COMPILER_TRIPLE mipsisa64r6el-linux-gnuabi64)
set(COMPILER_FLAGS -mabi=n32)
# Debian's package of the compiler's n32 multilib.
set(COMPILER_PACKAGE g++-multilib-mipsisa64r6el-linux-gnuabi64)
set(QEMU_ARCH mipsn32el)
set(CMAKE_SYSTEM_PROCESSOR mipsisa64r6el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
