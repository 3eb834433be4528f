// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

#include "number_syntax.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fakes.hpp"

namespace vendrel {
namespace {

using testing::StringCursor;

struct IntegerCase {
  std::string_view input;
  std::optional<std::int32_t> value;  // nullopt: the read fails
  std::string_view rest;              // what stays unread
};

TEST(ConsumeInteger, ReadsEachFormAndLeavesTheRestUnread) {
  IntegerCase const cases[] = {
      // Decimal, with and without a sign.
      {"0", 0, ""},
      {"7", 7, ""},
      {"2020\n", 2020, "\n"},
      {"+5 1", 5, " 1"},
      {"-17x", -17, "x"},
      {"-0", 0, ""},
      {"12abc", 12, "abc"},
      {"1.5", 1, ".5"},
      {"1e5", 1, "e5"},
      {"12,5", 12, ",5"},
      // Octal after a leading 0; the 0 alone is a number.
      {"010", 8, ""},
      {"-010", -8, ""},
      {"00", 0, ""},
      {"0777", 511, ""},
      {"08", 0, "8"},
      {"09 2020", 0, "9 2020"},
      {"0 5", 0, " 5"},
      {"0b1", 0, "b1"},
      {"0.5", 0, ".5"},
      // Hexadecimal after 0x or 0X.
      {"0x1F", 31, ""},
      {"0X1f", 31, ""},
      {"-0x1F", -31, ""},
      {"+0xaBc", 2748, ""},
      {"0x0", 0, ""},
      {"0x1fg", 31, "g"},
      // No digit where one is needed: what was consumed stays consumed.
      {"", std::nullopt, ""},
      {"x", std::nullopt, "x"},
      {"-", std::nullopt, ""},
      {"- 5", std::nullopt, " 5"},
      {"+-5", std::nullopt, "-5"},
      {"--5", std::nullopt, "-5"},
      {"0x", std::nullopt, ""},
      {"0x 1", std::nullopt, " 1"},
      {"0xg", std::nullopt, "g"},
      {"-0x", std::nullopt, ""},
      {" 5", std::nullopt, " 5"},
      {"\xa0"
       "5",
       std::nullopt,
       "\xa0"
       "5"},
      // The 32-bit range holds; beyond it the read fails after the digits.
      {"2147483647", 2147483647, ""},
      {"-2147483648", INT32_MIN, ""},
      {"2147483648 1", std::nullopt, " 1"},
      {"-2147483649", std::nullopt, ""},
      {"4294967297", std::nullopt, ""},
      {"4294969296", std::nullopt, ""},
      {"-4294967295", std::nullopt, ""},
      {"99999999999999999999999999 1", std::nullopt, " 1"},
      {"0x7fffffff", 2147483647, ""},
      {"0x80000000", std::nullopt, ""},
      {"-0x80000000", INT32_MIN, ""},
      {"0x100000001", std::nullopt, ""},
      {"017777777777", 2147483647, ""},
      {"020000000000", std::nullopt, ""},
      {"-020000000000", INT32_MIN, ""},
  };
  for (IntegerCase const& c : cases) {
    StringCursor cursor{c.input};
    EXPECT_EQ(consume_integer(cursor), c.value) << '"' << c.input << '"';
    EXPECT_EQ(cursor.text, c.rest) << '"' << c.input << '"';
  }
}

TEST(ConsumeInteger, LongRunsOfLeadingZerosNeitherOverflowNorWrap) {
  std::string const zeros(1 << 20, '0');
  for (auto const& [text, value] :
       {std::pair{zeros + "1 ", std::optional<std::int32_t>{1}},
        std::pair{"0x" + zeros + "ff ", std::optional<std::int32_t>{255}},
        std::pair{"1" + zeros + " ", std::optional<std::int32_t>{}}}) {
    StringCursor cursor{text};
    EXPECT_EQ(consume_integer(cursor), value);
    EXPECT_EQ(cursor.text, " ");
  }
}

// Every byte in every base, at each place a digit can stand: after the zeros
// that follow the radix, among the digits that count, and past the 32-bit
// range where they are only passed over.
TEST(ConsumeInteger, TakesExactlyTheDigitsOfTheBaseWhereverTheyStand) {
  auto const digit_of = [](int byte, unsigned base) -> std::optional<unsigned> {
    std::string_view const lower = "0123456789abcdef";
    std::string_view const upper = "0123456789ABCDEF";
    for (unsigned digit = 0; digit < base; ++digit) {
      if (byte == lower[digit] || byte == upper[digit]) {
        return digit;
      }
    }
    return std::nullopt;
  };
  struct Place {
    unsigned base;
    std::string_view before;                              // the text up to the byte
    std::optional<std::int32_t> without;                  // the value when the byte is no digit
    std::optional<std::int32_t> (*with)(unsigned digit);  // and when it is
  };
  Place const places[] = {
      {8, "000", 0, [](unsigned d) -> std::optional<std::int32_t> { return d; }},
      {8, "01", 1, [](unsigned d) -> std::optional<std::int32_t> { return 8 + d; }},
      {8, "077777777777", std::nullopt, [](unsigned) -> std::optional<std::int32_t> { return {}; }},
      {10, "1", 1, [](unsigned d) -> std::optional<std::int32_t> { return 10 + d; }},
      {10, "99999999999", std::nullopt, [](unsigned) -> std::optional<std::int32_t> { return {}; }},
      {16, "0x00", 0, [](unsigned d) -> std::optional<std::int32_t> { return d; }},
      {16, "0x1", 1, [](unsigned d) -> std::optional<std::int32_t> { return 16 + d; }},
      {16, "0xfffffffff", std::nullopt, [](unsigned) -> std::optional<std::int32_t> { return {}; }},
  };
  for (Place const& place : places) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string const text = std::string{place.before} + static_cast<char>(byte) + ";";
      std::optional<unsigned> const digit = digit_of(byte, place.base);
      StringCursor cursor{text};
      EXPECT_EQ(consume_integer(cursor), digit ? place.with(*digit) : place.without)
          << place.before << " then byte " << byte;
      EXPECT_EQ(cursor.text, digit ? ";" : text.substr(place.before.size()))
          << place.before << " then byte " << byte;
    }
  }
}

TEST(ConsumeWhitespace, SkipsExactlyTheSixWhitespaceBytes) {
  std::string const whitespace = "\t\n\v\f\r ";
  for (int byte = 0; byte < 256; ++byte) {
    std::string const text{static_cast<char>(byte), '1'};
    StringCursor cursor{text};
    consume_whitespace(cursor);
    bool const skipped = cursor.text.size() == 1;
    EXPECT_EQ(skipped, whitespace.find(static_cast<char>(byte)) != std::string::npos) << byte;
  }
}

constexpr std::optional<std::int32_t> parse(std::string_view text) {
  StringCursor cursor{text};
  return consume_integer(cursor);
}
static_assert(parse("-0x1F") == -31 && parse("010") == 8 && !parse("0x"),
              "the syntax is usable in constant expressions");

}  // namespace
}  // namespace vendrel
