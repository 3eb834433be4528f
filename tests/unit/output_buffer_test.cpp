// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

#include "output_buffer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.hpp"

namespace vendrel {
namespace {

using testing::ScriptedSink;
using testing::SinkScript;

using Buffer = OutputBuffer<ScriptedSink>;

// Checks when OutputBuffer hands its bytes to the sink and what it keeps when the sink refuses
// them. Texts gather in a buffer of 512 bytes and go out when it fills, on flush(), or after each
// text if the constructor's flag is true. SinkScript records every offer, refused ones included,
// so the tests can tell one large write from several small ones and see bytes offered again.
TEST(OutputBuffer, HoldsTextsUntilFlushed) {
  SinkScript sink;
  Buffer out{ScriptedSink{&sink}, false};
  out << " DIGITE DIA MES ANO: "
      << " DATA VALIDA: ";
  EXPECT_TRUE(sink.offers.empty());
  // 21 bytes of prompt and 14 of verdict.
  EXPECT_EQ(out.pending(), 35U);
  out.flush();
  EXPECT_EQ(sink.accepted, " DIGITE DIA MES ANO:  DATA VALIDA: ");
  ASSERT_EQ(sink.offers.size(), 1U) << "one write for the whole buffer";
  out.flush();
  EXPECT_EQ(sink.offers.size(), 1U) << "nothing pending, nothing written";
  EXPECT_FALSE(out.failed());
}

TEST(OutputBuffer, PassesOnEach512BytesAsTheyFill) {
  SinkScript sink;
  Buffer out{ScriptedSink{&sink}, false};
  std::string const text(600, 'a');
  out << text;
  ASSERT_EQ(sink.offers.size(), 1U);
  EXPECT_EQ(sink.offers[0].size(), 512U);
  EXPECT_EQ(out.pending(), 88U);  // what 600 leave past the first 512
  out << std::string(424, 'b');   // the 512 less those 88: the buffer is full again
  EXPECT_EQ(sink.offers.size(), 2U);
  // The buffer goes out as soon as it is full, without waiting for another text.
  EXPECT_EQ(out.pending(), 0U);
  EXPECT_EQ(sink.accepted, text + std::string(424, 'b'));
}

// A text longer than the room left, while bytes are pending, fills the buffer
// to the brim, passes it on, and carries on with the rest.
TEST(OutputBuffer, ATextAcrossTheBrimArrivesWholeAndInOrder) {
  // One byte, the prompt's 21, about half, and two short of the brim.
  for (std::size_t const pending :
       {std::size_t{1}, std::size_t{21}, std::size_t{300}, Buffer::kCapacity - 2}) {
    for (int const beyond_the_room : {-2, -1, 0, 1, 2, 600}) {
      // Signed arithmetic, because the second term can be negative. With 300 pending the room is
      // 212, so the sizes run from 210 to 812; with two bytes of room, -2 gives an empty text.
      auto const size =
          static_cast<std::size_t>(static_cast<int>(Buffer::kCapacity - pending) + beyond_the_room);
      SinkScript sink;
      Buffer out{ScriptedSink{&sink}, false};
      std::string const head(pending, '-');
      std::string text(size, '\0');
      for (std::size_t i = 0; i < size; ++i) {
        // 26 does not divide 512, so a block lost, repeated or out of place shows in the
        // comparison.
        text[i] = static_cast<char>('a' + i % 26);
      }
      out << head << text;
      out.flush();
      EXPECT_EQ(sink.accepted, head + text) << pending << " pending, then " << size;
      for (std::string const& offer : sink.offers) {
        EXPECT_LE(offer.size(), Buffer::kCapacity);
      }
    }
  }
}

TEST(OutputBuffer, UnitBufferedPassesOnEveryTextAtOnce) {
  SinkScript sink;
  Buffer out{ScriptedSink{&sink}, true};
  out << " DIGITE DIA MES ANO: ";
  EXPECT_EQ(sink.accepted, " DIGITE DIA MES ANO: ");
  out << " DATA INVALIDA: ";
  EXPECT_EQ(sink.offers, (std::vector<std::string>{" DIGITE DIA MES ANO: ", " DATA INVALIDA: "}));
  EXPECT_EQ(out.pending(), 0U);
}

TEST(OutputBuffer, GoesOnAfterPartialWrites) {
  SinkScript sink;
  sink.largest_write = 4;
  Buffer out{ScriptedSink{&sink}, false};
  out << " DIGITE DIA MES ANO: ";
  out.flush();
  EXPECT_EQ(sink.accepted, " DIGITE DIA MES ANO: ");
  // Each offer holds what is left, 21, 17, 13, 9, 5 and then 1 byte, of which the sink takes at
  // most four.
  EXPECT_EQ(sink.offers.size(), 6U);
  EXPECT_FALSE(out.failed());
}

TEST(OutputBuffer, AfterAFailureDropsNewTextsAndOffersThePendingBytesAgain) {
  SinkScript sink;
  sink.capacity = 5;
  Buffer out{ScriptedSink{&sink}, false};
  out << " DIGITE DIA MES ANO: ";
  out.flush();
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(sink.accepted, " DIGI");
  // The first offer gets five of the 21 bytes through and the next is refused.
  EXPECT_EQ(out.pending(), 16U) << "what the sink took is gone from the buffer";

  out << " DATA VALIDA: ";
  EXPECT_EQ(out.pending(), 16U) << "a failed stream takes no new text";

  sink.capacity = SIZE_MAX;
  // A failure stops new texts, but an explicit flush still offers the pending bytes, starting
  // after the five already taken.
  out.flush();
  EXPECT_EQ(sink.accepted, " DIGITE DIA MES ANO: ") << "each byte once, in order";
  EXPECT_EQ(sink.offers.back(), "TE DIA MES ANO: ");
  EXPECT_TRUE(out.failed()) << "the verdict was lost: the failure stays";
}

TEST(OutputBuffer, UnitBufferedStopsWritingOnceFailed) {
  SinkScript sink;
  sink.capacity = 0;
  Buffer out{ScriptedSink{&sink}, true};
  out << " DIGITE DIA MES ANO: ";
  EXPECT_TRUE(out.failed());
  std::size_t const offers = sink.offers.size();
  out << " DATA VALIDA: ";
  EXPECT_EQ(sink.offers.size(), offers) << "a dropped text is no reason to write";
  // The first text stays pending, and the 14 bytes of the second were not added.
  EXPECT_EQ(out.pending(), 21U);
}

TEST(OutputBuffer, ASinkThatTakesNothingIsAFailureNotALoop) {
  struct Stuck {
    // Zero is neither progress nor an error code; a flush that simply tried again would not end.
    std::ptrdiff_t write(char const*, std::size_t) const { return 0; }
  };
  OutputBuffer<Stuck> out{Stuck{}, false};
  out << "text";
  out.flush();
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(out.pending(), 4U);
}

}  // namespace
}  // namespace vendrel
