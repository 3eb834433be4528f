# 64-bit RISC-V Linux: little-endian, 64-bit.
set(TRIPLE riscv64-linux-gnu)
set(QEMU_ARCH riscv64)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
