# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# x86-64 Windows, cross-built with MinGW-w64. The posix thread model is the
# one whose C++ library has std::mutex, which GoogleTest needs; linking
# statically leaves executables that import only what every Windows has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Its programs run here under Wine (the tests wrap it in a prefix of their
# own and a server kept warm, tests/wine-run.in).
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(VENDREL_WINE NAMES wine64 wine PATHS /usr/lib/wine)
  if(NOT VENDREL_WINE)
    message(FATAL_ERROR "this target's tests run under wine64, which wine64 brings")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VENDREL_WINE})
endif()
set(VENDREL_RUNNER wine)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
