// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// For the fuzzers: a property check that stops the run, and plain
// restatements of what the program's logic must compute, written the obvious
// way rather than the fast way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vendrel::testing {

// A broken property is a crash, so that libFuzzer keeps the input.
inline void check(bool property) {
  if (!property) {
    __builtin_trap();
  }
}

// The bytes the reader must see: everything before the first byte 26, with
// every carriage return gone.
inline std::string text_mode(std::string_view input) {
  std::string text;
  for (char c : input) {
    if (c == 26) {
      break;
    }
    if (c != '\r') {
      text.push_back(c);
    }
  }
  return text;
}

// The date rule as its six ordered outcomes.
inline bool date_exists(std::int32_t dia, std::int32_t mes, std::int32_t ano) {
  if (dia < 1 || dia > 31 || mes < 1 || mes > 12 || ano < 1) {
    return false;
  }
  if ((mes == 4 || mes == 6 || mes == 9 || mes == 11) && dia == 31) {
    return false;
  }
  if (mes == 2 && dia > 29) {
    return false;
  }
  if (mes == 2 && (ano % 4 != 0 || ano % 100 == 0) && ano % 400 != 0 && dia == 29) {
    return false;
  }
  return true;
}

}  // namespace vendrel::testing
