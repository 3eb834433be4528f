# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# LoongArch Linux: little-endian, 64-bit.
set(TRIPLE loongarch64-linux-gnu)
set(COMPILER_PACKAGE g++-loongarch64-linux-gnu)
set(QEMU_ARCH loongarch64)
set(CMAKE_SYSTEM_PROCESSOR loongarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
