// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// Arbitrary bytes, in chunks of a size the fuzzer picks, through the input
// channel into the field reader and the date rule. Checks that the reader
// agrees with C17's strtoll(..., 0) range-checked to 32 bits, leaves a suffix
// of the text unread, and consumes nothing once it has failed.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "date_rule.hpp"
#include "fakes.hpp"
#include "field_reader.hpp"
#include "fuzz_support.hpp"

namespace {

using namespace vendrel;
using namespace vendrel::testing;

struct NoTie {
  void flush() {}
};

constexpr std::int32_t kKept = 77;

struct Outcome {
  std::int32_t fields[3] = {kKept, kKept, kKept};
  bool failed = false;
  std::optional<std::string> rest;  // unknown where the two syntaxes differ
};

// strtoll with base 0 takes the same sign, prefixes and digits, and skips the
// same whitespace in the C locale. Where a read fails the two may stop at
// different places: strtoll leaves a lone sign unconsumed, and reads "0x" not
// followed by a hexadecimal digit as the number 0 followed by "x", where the
// field syntax fails having consumed the "0x". Past a failure nothing more is
// read, so only the place of a failure that is an overflow is compared.
Outcome expected(std::string const& text) {
  Outcome outcome;
  char const* next = text.c_str();
  char const* const text_end = next + text.size();
  for (std::int32_t& field : outcome.fields) {
    while (next < text_end && std::isspace(static_cast<unsigned char>(*next))) {
      ++next;
    }
    char const* const digits = next + (*next == '+' || *next == '-');
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(next, &end, 0);
    // glibc 2.38 on, under C23's rules, reads a "0b" prefix too; the field
    // syntax is C17's, in which "0b1" is the number 0 followed by "b1".
    if (digits[0] == '0' && (digits[1] == 'b' || digits[1] == 'B')) {
      value = 0;
      end = const_cast<char*>(digits + 1);
      errno = 0;
    }
    bool const bare_hex_prefix =
        end == digits + 1 && *digits == '0' && (*end == 'x' || *end == 'X');
    if (end == next || bare_hex_prefix) {
      outcome.failed = true;
      return outcome;
    }
    next = end;
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
      outcome.failed = true;
      break;
    }
    field = static_cast<std::int32_t>(value);
  }
  outcome.rest = std::string(next, text_end);
  return outcome;
}

Outcome actual(std::string const& input, std::size_t chunk, int extra_reads,
               std::size_t* requests) {
  SourceScript script{input, {chunk}};
  NoTie tie;
  FieldReader<ScriptedSource, NoTie> reader{ScriptedSource{&script}, tie};
  Outcome outcome;
  reader >> outcome.fields[0] >> outcome.fields[1] >> outcome.fields[2];
  for (int i = 0; i < extra_reads && reader.failed(); ++i) {
    std::int32_t ignored = kKept;
    reader >> ignored;
    check(ignored == kKept);
  }
  outcome.failed = reader.failed();
  *requests = script.requests.size();
  outcome.rest = drain(reader.channel());
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  FuzzedDataProvider provider{data, size};
  auto const chunk = provider.ConsumeIntegralInRange<std::size_t>(1, 600);
  std::string const input = provider.ConsumeRemainingBytesAsString();
  std::string const text = text_mode(input);

  std::size_t requests = 0;
  Outcome const ours = actual(input, chunk, 0, &requests);
  Outcome const theirs = expected(text);

  for (int i = 0; i < 3; ++i) {
    check(ours.fields[i] == theirs.fields[i]);
  }
  check(ours.failed == theirs.failed);
  check(text.ends_with(*ours.rest));
  if (theirs.rest) {
    check(*ours.rest == *theirs.rest);
  }

  // Reading on after a failure changes nothing and asks the source for nothing.
  std::size_t requests_after_more_reads = 0;
  Outcome const more = actual(input, chunk, 5, &requests_after_more_reads);
  check(*more.rest == *ours.rest);
  if (ours.failed) {
    check(requests_after_more_reads == requests);
  }

  check(is_valid_date(ours.fields[0], ours.fields[1], ours.fields[2]) ==
        date_exists(ours.fields[0], ours.fields[1], ours.fields[2]));
  return 0;
}
