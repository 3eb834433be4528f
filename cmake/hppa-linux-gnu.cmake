# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# PA-RISC Linux: big-endian, 32-bit.
set(TRIPLE hppa-linux-gnu)
set(COMPILER_PACKAGE g++-hppa-linux-gnu)
set(QEMU_ARCH hppa)
set(CMAKE_SYSTEM_PROCESSOR parisc)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
