# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# PowerPC Linux: big-endian, 32-bit.
set(TRIPLE powerpc-linux-gnu)
set(COMPILER_PACKAGE g++-powerpc-linux-gnu)
set(QEMU_ARCH ppc)
set(CMAKE_SYSTEM_PROCESSOR ppc)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
