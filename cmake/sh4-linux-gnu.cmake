# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# SuperH Linux (SH-4): little-endian, 32-bit.
set(TRIPLE sh4-linux-gnu)
set(COMPILER_PACKAGE g++-sh4-linux-gnu)
set(QEMU_ARCH sh4)
set(CMAKE_SYSTEM_PROCESSOR sh4)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
