// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The layouts the run reads its limit on descriptors in, held against what
// the kernel (or, under a cross build's runner, the emulator) writes: each
// answer fills its layout, and not one byte past it.
#include "platform/linux_limit.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace vendrel::platform::linux_limit {
namespace {

constexpr unsigned char kUntouched = 0xA5;

// A layout's room and as much again past it, every byte marked untouched.
template <class Layout>
struct Answer {
  alignas(8) std::array<unsigned char, 2 * sizeof(Layout)> bytes;
  Answer() { bytes.fill(kUntouched); }
  Layout layout() const {
    Layout read{};
    std::memcpy(&read, bytes.data(), sizeof read);
    return read;
  }
  bool past_it_untouched() const {
    return std::all_of(bytes.begin() + sizeof(Layout), bytes.end(),
                       [](unsigned char byte) { return byte == kUntouched; });
  }
};

rlimit descriptors() {
  rlimit limit{};
  EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  return limit;
}

TEST(LimitLayout, Prlimit64WritesTwo64BitNumbers) {
  Answer<Limit64> answer;
  ASSERT_EQ(::syscall(SYS_prlimit64, 0, RLIMIT_NOFILE, nullptr, answer.bytes.data()), 0);
  rlimit const expected = descriptors();
  EXPECT_EQ(answer.layout().soft, expected.rlim_cur);
  EXPECT_EQ(answer.layout().hard, expected.rlim_max);
  EXPECT_TRUE(answer.past_it_untouched());
}

#ifdef SYS_getrlimit
TEST(LimitLayout, GetrlimitWritesTwoLongs) {
  Answer<OldLimit> answer;
  // An architecture may keep the number and no longer answer it (qemu's
  // 64-bit POWER does not): the run then reads the limit no other way.
  if (::syscall(SYS_getrlimit, RLIMIT_NOFILE, answer.bytes.data()) != 0) {
    ASSERT_EQ(errno, ENOSYS) << std::strerror(errno);
    GTEST_SKIP() << "getrlimit is not answered here (ENOSYS)";
  }
  rlimit const expected = descriptors();
  EXPECT_EQ(answer.layout()[0], expected.rlim_cur);
  EXPECT_EQ(answer.layout()[1], expected.rlim_max);
  EXPECT_TRUE(answer.past_it_untouched());
}
#endif

}  // namespace
}  // namespace vendrel::platform::linux_limit
