// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// Arbitrary bytes delivered in chunks of sizes the fuzzer picks, read by
// single bytes and by skipped runs in an order it also picks: the reader must
// see the text up to the first byte 26 with every carriage return gone,
// whatever the chunking, and the channel must never ask for more than one
// chunk at a time nor ask again once the input has ended.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fakes.hpp"
#include "fuzz_support.hpp"
#include "input_channel.hpp"
#include "number_syntax.hpp"

namespace {

using namespace vendrel;
using namespace vendrel::testing;

// Skips a run of the set through the channel, and the same run in the plain
// text that the channel must be showing.
template <class Set>
void skip_both(InputChannel<ScriptedSource>::Cursor& in, std::string const& text,
               std::size_t& position, Set set) {
  in.skip(set);
  while (position < text.size() && Set::contains(static_cast<unsigned char>(text[position]))) {
    ++position;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  FuzzedDataProvider provider{data, size};
  std::vector<std::size_t> chunks(provider.ConsumeIntegralInRange<std::size_t>(1, 8));
  for (std::size_t& chunk : chunks) {
    chunk = provider.ConsumeIntegralInRange<std::size_t>(1, 1024);
  }
  std::ptrdiff_t const after_input = provider.ConsumeBool() ? 0 : -1;
  std::vector<std::uint8_t> const steps =
      provider.ConsumeBytes<std::uint8_t>(provider.ConsumeIntegralInRange<std::size_t>(0, 64));
  std::string const input = provider.ConsumeRemainingBytesAsString();
  std::string const text = text_mode(input);

  SourceScript script{input, chunks, after_input};
  InputChannel<ScriptedSource> channel{ScriptedSource{&script}};
  std::size_t position = 0;
  {
    auto in = channel.cursor();
    for (std::uint8_t const step : steps) {
      switch (step % 6) {
        case 0:
          skip_both(in, text, position, Whitespace{});
          break;
        case 1:
          skip_both(in, text, position, Zeros{});
          break;
        case 2:
          skip_both(in, text, position, OctalDigits{});
          break;
        case 3:
          skip_both(in, text, position, DecimalDigits{});
          break;
        case 4:
          skip_both(in, text, position, HexDigits{});
          break;
        default:
          if (position < text.size()) {
            check(in.peek() == static_cast<unsigned char>(text[position]));
            in.advance();
            ++position;
          }
          break;
      }
      check(in.peek() ==
            (position < text.size() ? static_cast<unsigned char>(text[position]) : kEndOfInput));
    }
  }
  check(drain(channel) == text.substr(position));

  std::size_t const requests = script.requests.size();
  check(drain(channel).empty());
  check(script.requests.size() == requests);
  for (std::size_t request : script.requests) {
    check(request <= InputChannel<ScriptedSource>::kChunkSize);
  }
  return 0;
}
