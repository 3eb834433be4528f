# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# SPARC V9 Linux: big-endian, 64-bit.
set(TRIPLE sparc64-linux-gnu)
set(COMPILER_PACKAGE g++-sparc64-linux-gnu)
set(QEMU_ARCH sparc64)
set(CMAKE_SYSTEM_PROCESSOR sparc64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
