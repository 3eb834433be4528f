// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

#include "input_channel.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

#include "fakes.hpp"

namespace vendrel {
namespace {

using testing::drain;
using testing::ScriptedSource;
using testing::SourceScript;

using Channel = InputChannel<ScriptedSource>;

// Checks what InputChannel delivers through its cursor, when and how much it asks of its source,
// and how it ends. The raw bytes come from a SourceScript, lose their carriage returns in the
// channel, and are collected by drain up to the end or a byte 26. The script's list of requests
// shows what the channel asked for along the way.
struct TextModeCase {
  std::string input;
  std::string delivered;
};

TEST(InputChannel, DeletesCarriageReturnsAndStopsAtByte26WhateverTheChunking) {
  // In the case of 1000 spaces, a full chunk of 512 can hold nothing but carriage returns; the
  // channel must then read on, not take the emptied chunk for the end. The last case gives its
  // length because it starts with a zero byte, and its 0xff must arrive as data.
  TextModeCase const cases[] = {
      {"12 5 2020\n", "12 5 2020\n"},
      {"12\r\n5\r\n2020\r\n", "12\n5\n2020\n"},
      {"1\r5", "15"},
      {"\r\r\r\r7\r", "7"},
      {"\r\r\r", ""},
      {"12 5 \x1a 2020\n", "12 5 "},
      {"\x1a", ""},
      {"a\rb\x1a\rc\x1a"
       "d",
       "ab"},
      {std::string(1000, ' ') + "\r\n" + std::string(600, '\r') + "9",
       std::string(1000, ' ') + "\n9"},
      {std::string("\0\x80\xff", 3), std::string("\0\x80\xff", 3)},
  };
  for (TextModeCase const& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                              Channel::kChunkSize - 1, Channel::kChunkSize}) {
      SourceScript script{c.input, {chunk}};
      Channel channel{ScriptedSource{&script}};
      EXPECT_EQ(drain(channel), c.delivered) << "chunks of " << chunk;
    }
  }
}

TEST(InputChannel, AsksForAtMostOneChunkAndOnlyWhenAByteIsNeeded) {
  SourceScript script{std::string(1000, '7')};
  Channel channel{ScriptedSource{&script}};
  EXPECT_TRUE(script.requests.empty());

  auto in = channel.cursor();
  EXPECT_EQ(in.peek(), '7');
  EXPECT_EQ(in.peek(), '7');
  // The input is asked for 512 bytes at a time, no more.
  ASSERT_EQ(script.requests.size(), 1U);
  EXPECT_EQ(script.requests[0], 512U);
  EXPECT_EQ(script.delivered, 512U);

  // The two peeks above consumed nothing, so these steps use up exactly the first chunk.
  for (std::size_t i = 0; i < Channel::kChunkSize; ++i) {
    in.peek();
    in.advance();
  }
  EXPECT_EQ(script.requests.size(), 1U) << "the chunk's last byte was consumed, no more wanted yet";
  // With the chunk used up, this peek is what triggers the second request, for the 488 bytes left.
  EXPECT_EQ(in.peek(), '7');
  EXPECT_EQ(script.requests.size(), 2U);
  EXPECT_LE(script.requests[1], 512U);
}

TEST(InputChannel, TakesShortReadsAsTheyCome) {
  // The last size repeats, so the ten bytes come as 3, 1, 4 and 2, and a fifth request finds the
  // end.
  SourceScript script{"12 5 2020\n", {3, 1, 4}};
  Channel channel{ScriptedSource{&script}};
  EXPECT_EQ(drain(channel), "12 5 2020\n");
  EXPECT_EQ(script.requests.size(), 5U) << "four chunks, then the end";
}

TEST(InputChannel, TellsAFailedReadFromTheEnd) {
  for (auto const& [after_input, failed] :
       {std::pair{std::ptrdiff_t{0}, false}, std::pair{std::ptrdiff_t{-1}, true}}) {
    SourceScript script{"1 2", {1}, after_input};
    Channel channel{ScriptedSource{&script}};
    EXPECT_EQ(drain(channel), "1 2");
    EXPECT_EQ(channel.read_failed(), failed) << after_input;
  }
  // Byte 26 ends the input without a fault.
  SourceScript script{"1\x1a", {SIZE_MAX}, -1};
  // The scripted -1 is not reached: the channel stops at byte 26, which came in the first chunk.
  Channel channel{ScriptedSource{&script}};
  EXPECT_EQ(drain(channel), "1");
  EXPECT_FALSE(channel.read_failed());
}

TEST(InputChannel, NeverAsksAgainOnceTheInputHasEnded) {
  for (std::ptrdiff_t end : {0, -1}) {
    SourceScript script{"1 2", {SIZE_MAX}, end};
    Channel channel{ScriptedSource{&script}};
    EXPECT_EQ(drain(channel), "1 2");
    // Every drain takes a new cursor, so the end has to be remembered by the channel itself.
    EXPECT_EQ(drain(channel), "");
    EXPECT_EQ(drain(channel), "");
    EXPECT_EQ(script.requests.size(), 2U) << "one chunk, then the end, then nothing";
  }

  // Split in two because a hex escape takes in every hex digit that follows it, here the 2.
  SourceScript script{
      "1 \x1a"
      "2 3 4"};
  Channel channel{ScriptedSource{&script}};
  EXPECT_EQ(drain(channel), "1 ");
  EXPECT_EQ(drain(channel), "");
  EXPECT_EQ(script.requests.size(), 1U) << "byte 26 ends the input without asking further";
}

}  // namespace
}  // namespace vendrel
