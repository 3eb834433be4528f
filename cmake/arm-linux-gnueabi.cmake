# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# 32-bit ARM Linux with the soft-float ABI (Debian's armel, ARMv5TE):
# little-endian, 32-bit.
set(TRIPLE arm-linux-gnueabi)
# Debian's package of its compiler: the triple, hyphens for underscores.
set(COMPILER_PACKAGE g++-arm-linux-gnueabi)
set(QEMU_ARCH arm)
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
