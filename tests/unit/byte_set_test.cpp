// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

#include "byte_set.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "number_syntax.hpp"

namespace vendrel {
namespace {

// Tests find_first_not_in on runs whose end is known beforehand, and with_byte, which widens a set
// by one byte. members_of sorts all 256 byte values by the set's own contains, and the tests draw
// from it both the bytes that fill a run and the byte that ends it. One test varies length and
// alignment, another puts each stopping byte in each lane of a block.
template <class Set>
std::vector<char> members_of(Set /*set*/, bool wanted) {
  std::vector<char> bytes;
  for (int byte = 0; byte < 256; ++byte) {
    if (Set::contains(byte) == wanted) {
      bytes.push_back(static_cast<char>(byte));
    }
  }
  return bytes;
}

// Runs of every length from every alignment, made of every member of the set
// in every lane, ended by every byte outside it: the scan stops exactly
// there, whatever stands after.
template <class Set>
void check_scan(Set set) {
  std::vector<char> const members = members_of(set, true);
  std::vector<char> const others = members_of(set, false);
  // A failure returns from check_scan before the modulo by members.size() could divide by zero;
  // the calling test goes on to its next set.
  ASSERT_FALSE(members.empty());
  for (std::size_t offset = 0; offset < kScanBlock; ++offset) {
    for (std::size_t length = 0; length <= 3 * kScanBlock; ++length) {
      std::vector<char> buffer(offset + length + 1 + kScanBlock);
      for (std::size_t i = 0; i < buffer.size(); ++i) {
        // For decimal digits with '\r', 11 members, and length 0, i = 0, 1, 2 picks members 0, 7
        // and 3: '\r', '6' and '2'.
        buffer[i] = members[(i * 7 + length) % members.size()];
      }
      // The bytes after the stopper stay members, so a scan that missed it would return a later
      // address.
      buffer[offset + length] = others[(offset * 131 + length) % others.size()];
      EXPECT_EQ(find_first_not_in(set, buffer.data() + offset), buffer.data() + offset + length)
          << "offset " << offset << ", run of " << length << ", stopped by byte "
          << int{static_cast<unsigned char>(buffer[offset + length])};
#if VENDREL_SSE2_AT_RUN_TIME
      // The scan for a processor without SSE2, which this one does not run.
      EXPECT_EQ(scan_blocks<false>(set, buffer.data() + offset), buffer.data() + offset + length)
          << "without SSE2: offset " << offset << ", run of " << length;
#endif
    }
  }
}

TEST(FindFirstNotIn, StopsAtTheFirstByteOutsideTheSet) {
  check_scan(Whitespace{});
  check_scan(with_byte<'\r'>(Zeros{}));
  check_scan(with_byte<'\r'>(OctalDigits{}));
  check_scan(with_byte<'\r'>(DecimalDigits{}));
  check_scan(with_byte<'\r'>(HexDigits{}));
}

TEST(FindFirstNotIn, EveryByteOutsideTheSetStopsItInEveryLane) {
  auto const set = with_byte<'\r'>(DecimalDigits{});
  for (char const stopper : members_of(set, false)) {
    for (std::size_t lane = 0; lane < kScanBlock; ++lane) {
      std::array<char, 2 * kScanBlock> buffer{};
      // The initial zero bytes would stop the scan too; after this the stopper is the only byte
      // outside the set.
      buffer.fill('7');
      buffer[lane] = stopper;
      EXPECT_EQ(find_first_not_in(set, buffer.data()), buffer.data() + lane)
          << "byte " << int{static_cast<unsigned char>(stopper)} << " in lane " << lane;
    }
  }
}

TEST(WithByte, AddsAByteOnlyWhereItIsMissing) {
  using DigitsAndReturns = decltype(with_byte<'\r'>(DecimalDigits{}));
  // Whitespace already holds '\r', so the very same type must come back.
  static_assert(std::is_same_v<decltype(with_byte<'\r'>(Whitespace{})), Whitespace>);
  static_assert(DigitsAndReturns::contains('\r') && DigitsAndReturns::contains('5'));
  static_assert(!DigitsAndReturns::contains('\n') && !DigitsAndReturns::contains('a'));
  // members_of goes upward by byte value, so '\r' (13) comes before '0' (48).
  EXPECT_EQ(members_of(DigitsAndReturns{}, true),
            (std::vector<char>{'\r', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
}

}  // namespace
}  // namespace vendrel
