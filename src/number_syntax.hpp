// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The written form of one integer: optional sign, then a base prefix, then
// digits. Each step consumes from a cursor and leaves the first byte it does
// not want unread, so the caller sees exactly where the number ended.
// The cursor is a ByteCursor (byte_stream.hpp); its callers need only
// consume_whitespace and consume_integer, whose steps are in detail.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "byte_set.hpp"
#include "byte_stream.hpp"

namespace vendrel {

// Tab, line feed, vertical tab, form feed, carriage return and space; no
// locale is consulted.
using Whitespace =
    ByteSet<ByteRange{.first = '\t', .last = '\r'}, ByteRange{.first = ' ', .last = ' '}>;

// The runs a number may hold: leading zeros, and the digits of each base.
using Zeros = ByteSet<ByteRange{.first = '0', .last = '0'}>;
using OctalDigits = ByteSet<ByteRange{.first = '0', .last = '7'}>;
using DecimalDigits = ByteSet<ByteRange{.first = '0', .last = '9'}>;
using HexDigits =
    ByteSet<ByteRange{.first = '0', .last = '9'}, ByteRange{.first = 'A', .last = 'F'},
            ByteRange{.first = 'a', .last = 'f'}>;

// Consumes the whitespace before a field, however long the run.
template <ByteCursor Cursor>
constexpr void consume_whitespace(Cursor& in) noexcept {
  in.skip(Whitespace{});
}

// The steps of an integer, each consuming what it wants.
namespace detail {

// The value of c as a digit of any base up to 16, or 16 when it is none.
constexpr unsigned digit_value(int c) noexcept {
  if (c >= '0' && c <= '9') {
    return static_cast<unsigned>(c - '0');
  }
  if (c >= 'a' && c <= 'f') {
    return static_cast<unsigned>(c - 'a' + 10);
  }
  if (c >= 'A' && c <= 'F') {
    return static_cast<unsigned>(c - 'A' + 10);
  }
  return 16;
}

// Consumes a '+' or '-'; true when it was '-'.
template <ByteCursor Cursor>
constexpr bool consume_sign(Cursor& in) noexcept {
  int const c = in.peek();
  if (c != '+' && c != '-') {
    return false;
  }
  in.advance();
  return c == '-';
}

struct Radix {
  unsigned base;
  bool digit_required;
};

// "0x" or "0X" selects hexadecimal, any other leading 0 octal, anything else
// decimal. The 0 of octal already counts as a digit: "08" is the number 0
// followed by an unread 8, and a lone "0" is simply zero.
template <ByteCursor Cursor>
constexpr Radix consume_radix(Cursor& in) noexcept {
  if (in.peek() != '0') {
    return {.base = 10, .digit_required = true};
  }
  in.advance();
  int const c = in.peek();
  if (c != 'x' && c != 'X') {
    return {.base = 8, .digit_required = false};
  }
  in.advance();
  return {.base = 16, .digit_required = true};
}

// Every magnitude above 2^31 is out of range with either sign, so the
// accumulator stops there and cannot wrap, however long the run of digits.
inline constexpr std::uint64_t kMagnitudeCap = (std::uint64_t{1} << 31) + 1;

// Consumes the rest of a run of digits of the base, each set being known to
// the cursor at compile time.
template <ByteCursor Cursor>
constexpr void skip_digits(Cursor& in, unsigned base) noexcept {
  switch (base) {
    case 8:
      in.skip(OctalDigits{});
      break;
    case 10:
      in.skip(DecimalDigits{});
      break;
    default:
      in.skip(HexDigits{});
      break;
  }
}

// Consumes the whole run of digits of the base; empty only where allowed.
template <ByteCursor Cursor>
constexpr std::optional<std::uint64_t> consume_digits(Cursor& in, Radix radix) noexcept {
  auto const is_digit = [&](int c) { return digit_value(c) < radix.base; };
  if (radix.digit_required && !is_digit(in.peek())) {
    return std::nullopt;
  }
  // Leading zeros add nothing, and past the cap nothing more counts: both
  // kinds of digit are skipped without arithmetic, so that a long run of
  // them costs no more than reading it.
  in.skip(Zeros{});
  std::uint64_t magnitude = 0;
  for (int c = in.peek(); is_digit(c) && magnitude < kMagnitudeCap; c = in.peek()) {
    magnitude = magnitude * radix.base + digit_value(c);
    in.advance();
  }
  skip_digits(in, radix.base);
  return std::min(magnitude, kMagnitudeCap);
}

// Nothing is taken modulo 2^32: a value outside the 32-bit range is no value.
constexpr std::optional<std::int32_t> apply_sign(std::uint64_t magnitude, bool negative) noexcept {
  auto const value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace detail

// No whitespace is skipped, not even after the sign. On failure the bytes
// up to the one that failed stay consumed.
template <ByteCursor Cursor>
constexpr std::optional<std::int32_t> consume_integer(Cursor& in) noexcept {
  using namespace detail;
  bool const negative = consume_sign(in);
  Radix const radix = consume_radix(in);
  std::optional<std::uint64_t> const magnitude = consume_digits(in, radix);
  if (!magnitude) {
    return std::nullopt;
  }
  return apply_sign(*magnitude, negative);
}

}  // namespace vendrel
