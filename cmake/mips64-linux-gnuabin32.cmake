# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# 64-bit MIPS Linux, the n32 ABI: big-endian, 32-bit pointers on a
# 64-bit processor; its calls are numbered from 6000. Debian builds it with
# the n64 compiler and -mabi=n32, whose multilib package puts the C library
# and its loader under that triple's lib32, where qemu-mipsn32 finds them.
set(TRIPLE mips64-linux-gnuabin32)
set(COMPILER_TRIPLE mips64-linux-gnuabi64)
set(COMPILER_FLAGS -mabi=n32)
# Debian's package of the compiler's n32 multilib.
set(COMPILER_PACKAGE g++-multilib-mips64-linux-gnuabi64)
set(QEMU_ARCH mipsn32)
set(CMAKE_SYSTEM_PROCESSOR mips64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
