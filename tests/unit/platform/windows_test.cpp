// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <string>

#include "pipe.hpp"
#include "platform.hpp"

namespace vendrel::platform {
namespace {

TEST(FileReader, GivesTheBytesThenZeroAtTheEnd) {
  Pipe pipe;
  // Text mode would fold CR LF into one LF and take 26 as the end of input, so a count of six
  // shows neither happened.
  ASSERT_EQ(::_write(pipe.writer(), "12\r\n5\x1a", 6), 6);
  // With a writer still open, the second read would block instead of giving 0.
  pipe.close_end(1);
  FileReader const reader{pipe.reader()};
  char buffer[512];
  ASSERT_EQ(reader.read(buffer, sizeof buffer), 6) << "bytes as they are, CR and 26 included";
  EXPECT_EQ(std::string(buffer, 6), "12\r\n5\x1a");
  EXPECT_EQ(reader.read(buffer, sizeof buffer), 0);
}

TEST(FileWriter, WritesIntoAPipeAndFailsOnceItsReaderHasGone) {
  Pipe pipe;
  EXPECT_EQ(FileWriter{pipe.writer()}.write("abc", 3), 3);
  char buffer[4];
  EXPECT_EQ(::_read(pipe.reader(), buffer, sizeof buffer), 3);
  // Only the reading end goes; the writer's descriptor stays open, so the failure comes from the
  // lost reader.
  pipe.close_end(0);
  EXPECT_LT(FileWriter{pipe.writer()}.write("x", 1), 0);
}

TEST(SetUpStandardStreams, PutsStandardInputAndOutputInBinaryMode) {
  set_up_standard_streams();
  // _setmode returns the mode it replaces, so asking for binary again reveals what the setup left.
  EXPECT_EQ(::_setmode(kStandardInput, _O_BINARY), _O_BINARY);
  EXPECT_EQ(::_setmode(kStandardOutput, _O_BINARY), _O_BINARY);
}

TEST(IsTerminal, APipeIsNoConsole) {
  Pipe pipe;
  EXPECT_FALSE(is_terminal(pipe.reader()));
  EXPECT_FALSE(is_terminal(pipe.writer()));
}

}  // namespace
}  // namespace vendrel::platform
