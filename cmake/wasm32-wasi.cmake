# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# WebAssembly (wasm32, WASI preview 1), built with clang against Debian's
# wasi-libc and LLVM's C++ library for wasm32; modules run here under Node's
# node:wasi, through wasi-run.mjs beside this file.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_SYSROOT /usr)
# The host's own libc++ headers sit in the sysroot too; only the wasm32
# ones fit. That C++ library is built without exceptions, so is everything
# linked against it.
set(CMAKE_CXX_FLAGS_INIT "-stdlib++-isystem /usr/include/wasm32-wasi/c++/v1 -fno-exceptions")

# On PATH as lld and llvm install them on Debian 12 and 13, or in the folder
# of a release's LLVM.
file(GLOB llvm_folders /usr/lib/llvm-*/bin)
find_program(VENDREL_WASM_LD NAMES wasm-ld PATHS ${llvm_folders})
# GNU ar gives a wasm archive no index, which wasm-ld needs: LLVM's ar does.
find_program(CMAKE_AR NAMES llvm-ar PATHS ${llvm_folders})
find_program(CMAKE_RANLIB NAMES llvm-ranlib PATHS ${llvm_folders})
find_program(VENDREL_NODE node)
if(NOT VENDREL_WASM_LD)
  message(FATAL_ERROR "the wasi preset links with wasm-ld, which lld brings")
endif()
if(NOT CMAKE_AR OR NOT CMAKE_RANLIB)
  message(FATAL_ERROR "the wasi preset makes its libraries with llvm-ar, which llvm brings")
endif()
if(NOT EXISTS /usr/lib/wasm32-wasi/libc.a OR NOT EXISTS /usr/lib/wasm32-wasi/libc++.a)
  message(FATAL_ERROR "the wasi preset needs wasi-libc, libc++-dev-wasm32 and "
                      "libclang-rt-dev-wasm32")
endif()
if(NOT VENDREL_NODE)
  message(FATAL_ERROR "the wasi preset runs its tests under node, which nodejs brings")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${VENDREL_NODE} ${CMAKE_CURRENT_LIST_DIR}/wasi-run.mjs)
set(VENDREL_RUNNER node)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
