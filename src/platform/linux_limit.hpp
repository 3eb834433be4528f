// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The layouts in which Linux answers for a limit on a resource: apart from
// linux.cpp so that the tests can hold them against what the kernel of each
// architecture (or the emulator running its programs) writes.
#pragma once

#include <array>
#include <cstdint>

namespace vendrel::platform::linux_limit {

// prlimit64's: two 64-bit numbers on every architecture.
struct Limit64 {
  std::uint64_t soft;
  std::uint64_t hard;
};

// The older getrlimit's, where an architecture has it: two longs of the
// process's own width (a 32-bit process's on a 64-bit kernel too).
using OldLimit = std::array<unsigned long, 2>;

}  // namespace vendrel::platform::linux_limit
