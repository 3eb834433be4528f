// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include "platform.hpp"

// A module is given its standard streams and nothing else: no pipes can be
// made and no files opened, so what the descriptors do with real pipes,
// files and terminals is tested end to end, through the runtime.
namespace vendrel::platform {
namespace {

constexpr int kNotOpen = 99;

TEST(FileReader, FailsAtOnceOnADescriptorThatIsNotOpen) {
  char buffer[16];
  EXPECT_LT(FileReader{kNotOpen}.read(buffer, sizeof buffer), 0);
  EXPECT_LT(FileReader{-1}.read(buffer, sizeof buffer), 0);
}

TEST(FileWriter, FailsAtOnceOnADescriptorThatIsNotOpen) {
  EXPECT_LT(FileWriter{kNotOpen}.write("x", 1), 0);
  EXPECT_LT(FileWriter{-1}.write("x", 1), 0);
}

TEST(IsTerminal, ADescriptorThatIsNotOpenIsNoTerminal) {
  EXPECT_FALSE(is_terminal(kNotOpen));
  EXPECT_FALSE(is_terminal(-1));
}

}  // namespace
}  // namespace vendrel::platform
