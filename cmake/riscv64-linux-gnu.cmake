# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# 64-bit RISC-V Linux: little-endian, 64-bit.
set(TRIPLE riscv64-linux-gnu)
# Debian's package of its compiler: the triple, hyphens for underscores.
set(COMPILER_PACKAGE g++-riscv64-linux-gnu)
set(QEMU_ARCH riscv64)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
