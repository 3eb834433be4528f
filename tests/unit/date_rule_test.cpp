// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

#include "date_rule.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>

namespace vendrel {
namespace {

// Checks is_valid_date against a table of hand-picked edges, against std::chrono in a full sweep,
// and once at compile time. The table reaches what the sweep leaves out: years below 1 or above
// 32767, and fields at the ends of the 32-bit range. The sweep covers every day and month of the
// years between.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The order is day, month, year, which the table's unnamed initializers depend on: {31, 4, 2000,
// false} is 31 April.
struct DateCase {
  std::int32_t dia;
  std::int32_t mes;
  std::int32_t ano;
  bool valid;
};

TEST(DateRule, JudgesTheEdgesOfEveryRule) {
  // Among the largest years, 2147483600 is 400 times 5368709 and so a leap year, while 2147483500
  // divides by 100 but leaves 300 when divided by 400.
  DateCase const cases[] = {
      // Ranges of the three fields, signed.
      {1, 1, 1, true},
      {1, 1, 0, false},
      {1, 1, -5, false},
      {1, 1, kMin, false},
      {0, 5, 2000, false},
      {32, 1, 2000, false},
      {15, 0, 2000, false},
      {15, 13, 2000, false},
      {-1, 5, 2000, false},
      {kMin, 5, 2000, false},
      {15, kMin, 2000, false},
      {kMax, 1, 2000, false},
      {1, kMax, 2000, false},
      {31, 12, kMax, true},
      // Thirty-day months.
      {31, 4, 2000, false},
      {30, 4, 2000, true},
      {31, 6, 2000, false},
      {31, 9, 2000, false},
      {31, 11, 2000, false},
      {30, 11, 2000, true},
      {31, 7, 2000, true},
      {31, 8, 2000, true},
      {31, 10, 2000, true},
      // February and the leap rule, with no switch for early years.
      {30, 2, 2000, false},
      {29, 2, 1900, false},
      {29, 2, 2000, true},
      {29, 2, 2004, true},
      {29, 2, 2001, false},
      {29, 2, 2100, false},
      {29, 2, 2400, true},
      {28, 2, 1, true},
      {29, 2, 1, false},
      {29, 2, 4, true},
      {29, 2, 100, false},
      {29, 2, 400, true},
      {29, 2, 2147483600, true},
      {29, 2, 2147483500, false},
      {29, 2, kMax, false},
  };
  for (DateCase const& c : cases) {
    EXPECT_EQ(is_valid_date(c.dia, c.mes, c.ano), c.valid) << c.dia << '/' << c.mes << '/' << c.ano;
  }
}

// std::chrono's civil calendar is proleptic Gregorian too, over years up to
// 32767: every day and month there must agree with it.
TEST(DateRule, AgreesWithTheStandardCalendar) {
  // Starts at 1 because std::chrono accepts year 0, which the rule rejects.
  for (std::int32_t ano = 1; ano <= 32767; ++ano) {
    for (std::int32_t mes = 1; mes <= 12; ++mes) {
      // Day 32 gives even the 31-day months a day to refuse.
      for (std::int32_t dia = 1; dia <= 32; ++dia) {
        // Keeps an impossible date such as 31 April as it is, without carrying it into May, so
        // ok() can report it.
        std::chrono::year_month_day const date{std::chrono::year{ano},
                                               std::chrono::month{static_cast<unsigned>(mes)},
                                               std::chrono::day{static_cast<unsigned>(dia)}};
        // Stops at the first mismatch; a broken rule could otherwise report millions, as the sweep
        // makes 12,582,528 comparisons.
        ASSERT_EQ(is_valid_date(dia, mes, ano), date.ok()) << dia << '/' << mes << '/' << ano;
      }
    }
  }
}

// 2000 divides by 400, while 1900 divides by 100 only; a wrong answer to either stops the build.
static_assert(is_valid_date(29, 2, 2000) && !is_valid_date(29, 2, 1900),
              "the rule is usable in constant expressions");

}  // namespace
}  // namespace vendrel
