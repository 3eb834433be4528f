# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# 32-bit ARM Linux with the hard-float ABI (ARMv7): little-endian, 32-bit.
set(TRIPLE arm-linux-gnueabihf)
# Debian's package of its compiler: the triple, hyphens for underscores.
set(COMPILER_PACKAGE g++-arm-linux-gnueabihf)
set(QEMU_ARCH arm)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
