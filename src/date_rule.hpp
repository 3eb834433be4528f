// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The date rule: whether a day, month and year name a day that exists in the
// Gregorian calendar, applied to every year from 1 on with no switch to an
// older calendar.
#pragma once

#include <cstdint>

namespace vendrel {

constexpr bool is_leap_year(std::int32_t ano) noexcept {
  return ano % 4 == 0 && (ano % 100 != 0 || ano % 400 == 0);
}

// Months alternate between 31 and 30 days from January, and the alternation
// starts again in August; February is the exception.
constexpr std::int32_t last_day_of_month(std::int32_t mes, bool leap_year) noexcept {
  if (mes == 2) {
    return leap_year ? 29 : 28;
  }
  return 30 + ((mes ^ (mes >> 3)) & 1);
}

// The fields are taken as they are: no value is clamped or wrapped first.
constexpr bool is_valid_date(std::int32_t dia, std::int32_t mes, std::int32_t ano) noexcept {
  return ano >= 1 && mes >= 1 && mes <= 12 && dia >= 1 &&
         dia <= last_day_of_month(mes, is_leap_year(ano));
}

}  // namespace vendrel
