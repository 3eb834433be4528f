// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

#include "field_reader.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fakes.hpp"

namespace vendrel {
namespace {

using testing::drain;
using testing::ScriptedSource;
using testing::SourceScript;

// Feeds FieldReader scripted bytes and checks the integers it stores, the bytes it leaves unread,
// its flushes of the tied output and its requests to the source. The test owns the SourceScript
// and the reader reaches it through a pointer, so requests made during a read can be counted
// afterwards. ThreeReads does its three reads while it is being constructed; the test then
// compares the fields and the failure flag, and drains the channel last, because draining consumes
// what the reader left.
struct CountingTie {
  int flushes = 0;
  void flush() { ++flushes; }
};

// Stops the build here if flush() no longer meets what the Tie concept asks of a tied output.
static_assert(Tie<CountingTie>);

// Where one chunk of input ends and the next begins.
constexpr std::size_t kChunk = InputChannel<ScriptedSource>::kChunkSize;

using Reader = FieldReader<ScriptedSource, CountingTie>;

// A field whose read fails keeps this value.
constexpr std::int32_t kKept = 77;

// A reader on the script, after it has read the three fields in turn.
struct ThreeReads {
  // The reads stand in the body, so they run after the fields below have been set to kKept. The
  // script must outlive this object, since the source holds a pointer to it.
  explicit ThreeReads(SourceScript& script) : reader{ScriptedSource{&script}, tie} {
    reader >> dia >> mes >> ano;
  }
  // Stays above reader: members are initialised in declaration order, and the reader is
  // constructed with this tie.
  CountingTie tie;
  Reader reader;
  // The start value shows whether a read stored anything. Zero would not do, since "08" really
  // stores 0.
  std::int32_t dia = kKept;
  std::int32_t mes = kKept;
  std::int32_t ano = kKept;
};

struct FieldsCase {
  std::string input;
  std::optional<std::int32_t> dia, mes, ano;  // nullopt: kept
  std::string rest;                           // what stays unread
};

// A leading 0 selects octal, so "08 09 2020" gives 0, 8, 0: the first number stops before the 8,
// the second is that 8, and the third is the 0 before the 9. A number out of range fails but its
// digits are consumed: 4294967297 would be 1 if it wrapped at 32 bits, and 4294969296 would be
// 2000, a believable year.
TEST(FieldReader, ReadsThreeFieldsAndStopsForGoodAtTheFirstFailure) {
  auto const kept = std::nullopt;
  // The cases built on kChunk place a token by counting. In a chunk of 512, 510 spaces leave room
  // for "0x", and "1F" opens the next one. Likewise "12 5 " and kChunk - 6 spaces take 511 bytes,
  // which makes byte 26 the chunk's last; one more space makes it the first of the next.
  FieldsCase const cases[] = {
      {"12 5 2020\n", 12, 5, 2020, "\n"},
      {"12 5 2020", 12, 5, 2020, ""},
      {"08 09 2020\n", 0, 8, 0, "9 2020\n"},
      {"010 1 1", 8, 1, 1, ""},
      {"0x1F 2 2000", 31, 2, 2000, ""},
      {"0X1f 2 2000", 31, 2, 2000, ""},
      {"-0x1F 1 1", -31, 1, 1, ""},
      {"-010 1 1", -8, 1, 1, ""},
      {"-0 1 1", 0, 1, 1, ""},
      {"+5 1 1", 5, 1, 1, ""},
      {"-2147483648 -1 +2147483647", INT32_MIN, -1, INT32_MAX, ""},
      {"- 5 1 1", kept, kept, kept, " 5 1 1"},
      {"+-5 1 1", kept, kept, kept, "-5 1 1"},
      {"--5 1 1", kept, kept, kept, "-5 1 1"},
      {"0x 1 1", kept, kept, kept, " 1 1"},
      {"0xg 1 1", kept, kept, kept, "g 1 1"},
      {"0b1 1 1", 0, kept, kept, "b1 1 1"},
      {"4294967297 1 1", kept, kept, kept, " 1 1"},
      {"2147483648 1 1", kept, kept, kept, " 1 1"},
      {"1 1 4294969296", 1, 1, kept, ""},
      {"0x100000001 1 1", kept, kept, kept, " 1 1"},
      {"-4294967295 1 1", kept, kept, kept, " 1 1"},
      {"12abc 1 1", 12, kept, kept, "abc 1 1"},
      {"12,5,2020", 12, kept, kept, ",5,2020"},
      {"12/05/2020", 12, kept, kept, "/05/2020"},
      {"1.5 2 2000", 1, kept, kept, ".5 2 2000"},
      {"12\r\n5\r\n2020\r\n", 12, 5, 2020, "\n"},
      {"1\r5 2 2000\n", 15, 2, 2000, "\n"},
      {"12 5 \x1a 2020\n", 12, 5, kept, ""},
      {"\t\n\n  12 5 2020", 12, 5, 2020, ""},
      {"12\n5\n2020\n", 12, 5, 2020, "\n"},
      {"\v\f12\v\f5\v\f2020", 12, 5, 2020, ""},
      {"1 2 3 4 5", 1, 2, 3, " 4 5"},
      {"", kept, kept, kept, ""},
      {" \t\n\r\n ", kept, kept, kept, ""},
      {"12 5", 12, 5, kept, ""},
      {"\xa0"
       "12 5 2020",
       kept, kept, kept,
       "\xa0"
       "12 5 2020"},
      {std::string(5000, ' ') + "29\n\n2\n" + std::string(700, '\n') + "2000", 29, 2, 2000, ""},
      // Where one chunk ends and the next begins: a run that ends there, a
      // number split there, a carriage return or a byte 26 on either side,
      // a 0x prefix cut there.
      {std::string(kChunk, ' ') + "12 5 2020", 12, 5, 2020, ""},
      {std::string(kChunk - 1, ' ') + "12 5 2020", 12, 5, 2020, ""},
      {std::string(kChunk + 1, '\t') + "12 5 2020", 12, 5, 2020, ""},
      {std::string(kChunk - 2, ' ') + "12345 1 1", 12345, 1, 1, ""},
      {std::string(kChunk - 1, ' ') + "1\r2 5 2020", 12, 5, 2020, ""},
      {std::string(kChunk - 2, ' ') + "1\r\r\r2 5 2020", 12, 5, 2020, ""},
      {std::string(kChunk - 1, '\r') + "\r12\r \r5 2020", 12, 5, 2020, ""},
      {std::string(kChunk - 1, ' ') + "\x1a" + "12 5 2020", kept, kept, kept, ""},
      {std::string(kChunk, ' ') + "\x1a" + "12 5 2020", kept, kept, kept, ""},
      {std::string{"12 5 "} + std::string(kChunk - 6, ' ') + "\x1a" + "2020", 12, 5, kept, ""},
      {std::string{"12 5 "} + std::string(kChunk - 5, ' ') + "\x1a" + "2020", 12, 5, kept, ""},
      {std::string{"12 5 20"} + std::string(kChunk - 7, '0') + "\x1a" + "20", 12, 5, kept, ""},
      {std::string(kChunk - 2, ' ') + "0x1F 2 2000", 31, 2, 2000, ""},
      {std::string(kChunk - 1, ' ') + "0x1F 2 2000", 31, 2, 2000, ""},
      {std::string(kChunk - 1, ' ') + "0\rx\r1\rF 2 2000", 31, 2, 2000, ""},
      {std::string(1000, '0') + "17 1 1", 15, 1, 1, ""},
      {std::string{"0x"} + std::string(1000, '0') + "1F 1 1", 31, 1, 1, ""},
      {std::string{"0"} + std::string(600, '\r') + "0" + std::string(600, '0') + "\r7 1 1", 7, 1, 1,
       ""},
      {std::string{"1"} + std::string(1000, '9') + "\r9 1 1", kept, kept, kept, " 1 1"},
      {std::string{"1"} + std::string(1000, '9') + "x 1 1", kept, kept, kept, "x 1 1"},
      {std::string{"0"} + std::string(1000, '7') + "8 1 1", kept, kept, kept, "8 1 1"},
      {std::string{"0x"} + std::string(1000, 'f') + "g 1 1", kept, kept, kept, "g 1 1"},
      {std::string{"1 1 "} + std::string(1000, ' ') + std::string(1000, '0') + "\x1a", 1, 1, 0, ""},
  };
  for (FieldsCase const& c : cases) {
    // How the bytes are split between reads must not change a result. SIZE_MAX fills each request
    // as far as the input goes, 1 splits every token between reads, and kChunk - 1 falls one byte
    // short of a full chunk.
    for (std::size_t const chunk :
         std::array<std::size_t, 8>{SIZE_MAX, 1, 2, 3, 63, 64, 65, kChunk - 1}) {
      // The inner braces make a list holding one size, which the script then repeats, not a list
      // of that length.
      SourceScript script{c.input, {chunk}};
      ThreeReads read{script};
      EXPECT_EQ(read.dia, c.dia.value_or(kKept)) << '"' << c.input << '"';
      EXPECT_EQ(read.mes, c.mes.value_or(kKept)) << '"' << c.input << '"';
      EXPECT_EQ(read.ano, c.ano.value_or(kKept)) << '"' << c.input << '"';
      // The third field alone settles the expected flag, because a failure lasts: ano is stored
      // exactly when no read failed. In "0b1 1 1" dia is 0, mes fails at the b, and ano is not
      // tried.
      EXPECT_EQ(read.reader.failed(), !c.ano.has_value()) << '"' << c.input << '"';
      // The rest is what the channel delivers, not the raw input: "\r\n" after the last number
      // comes out as "\n", and whatever follows a byte 26 is gone.
      EXPECT_EQ(drain(read.reader.channel()), c.rest) << '"' << c.input << '"';
    }
  }
}

// The flush comes before the read knows its outcome, so a failing read counts too: "1 x 3" gives
// two, one for the 1 and one for the x, and the third read does nothing. Empty input still gives
// one.
TEST(FieldReader, PassesTheTiedOutputOnBeforeEachReadUntilOneFails) {
  struct Case {
    std::string input;
    int flushes;
  };
  for (Case const& c : {Case{"1 2 3", 3}, Case{"1 x 3", 2}, Case{"x 2 3", 1}, Case{"", 1}}) {
    SourceScript script{c.input};
    CountingTie tie;
    Reader reader{ScriptedSource{&script}, tie};
    std::int32_t field = 0;
    reader >> field;
    reader >> field;
    reader >> field;
    EXPECT_EQ(tie.flushes, c.flushes) << '"' << c.input << '"';
  }
}

TEST(FieldReader, AFailedReaderAsksTheSourceForNothing) {
  SourceScript script{"x", {SIZE_MAX}};
  CountingTie tie;
  Reader reader{ScriptedSource{&script}, tie};
  std::int32_t field = 5;
  reader >> field;
  // Taken after the failing read, so that its own request is not held against the three reads that
  // follow.
  std::size_t const requests = script.requests.size();
  reader >> field >> field >> field;
  EXPECT_EQ(script.requests.size(), requests);
  EXPECT_EQ(field, 5);
}

// The line feed arrives in the same chunk as the number and ends it, so the reader need not ask
// again. At a terminal a second request would leave the user waiting after a complete line.
// Without the line feed, the reader would have to ask whether more digits follow.
TEST(FieldReader, ANumberEndedByALineFeedNeedsNoFurtherInput) {
  SourceScript script{"12 5 2020\n", {SIZE_MAX}};
  ThreeReads const read{script};
  EXPECT_EQ(script.requests.size(), 1U) << "the end of input was never waited for";
  EXPECT_FALSE(read.reader.failed());
}

// A read that fails ends the input there: a number it cuts is kept as it
// stands, the fields after it are not read, and the reader tells the fault
// apart from an input that simply ended.
TEST(FieldReader, AReadErrorEndsTheInputAndIsTold) {
  // Both endings must give the same fields; what differs is read_failed().
  for (std::ptrdiff_t const after_input : {0, -1}) {
    SourceScript script{"12 5 20", {SIZE_MAX}, after_input};
    ThreeReads const read{script};
    EXPECT_EQ(read.dia, 12);
    EXPECT_EQ(read.mes, 5);
    // The reader asks for more after "20", since another digit could follow, and meets the end or
    // the error there. The digits it has still make a number.
    EXPECT_EQ(read.ano, 20);
    EXPECT_FALSE(read.reader.failed());
    EXPECT_EQ(read.reader.read_failed(), after_input < 0);
  }
  // Here the error strikes while the space before mes is being skipped, so there is no digit to
  // keep. The field fails as well, and both flags are set.
  SourceScript script{"12 ", {SIZE_MAX}, -1};
  ThreeReads const read{script};
  EXPECT_EQ(read.dia, 12);
  EXPECT_EQ(read.mes, kKept);
  EXPECT_EQ(read.ano, kKept);
  EXPECT_TRUE(read.reader.failed());
  EXPECT_TRUE(read.reader.read_failed());
}

}  // namespace
}  // namespace vendrel
