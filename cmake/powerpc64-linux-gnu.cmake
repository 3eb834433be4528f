# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# POWER Linux: big-endian, 64-bit (ELFv1).
set(TRIPLE powerpc64-linux-gnu)
set(COMPILER_PACKAGE g++-powerpc64-linux-gnu)
set(QEMU_ARCH ppc64)
set(CMAKE_SYSTEM_PROCESSOR ppc64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
