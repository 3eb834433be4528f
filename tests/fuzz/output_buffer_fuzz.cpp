// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// Texts, flushes and a sink that takes partial writes and fails when the
// fuzzer says so: what reaches the sink is always a prefix of what was
// written, in order, with no byte twice, and everything once nothing failed.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fakes.hpp"
#include "fuzz_support.hpp"
#include "output_buffer.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  using namespace vendrel;
  using namespace vendrel::testing;
  using Buffer = OutputBuffer<ScriptedSink>;

  FuzzedDataProvider provider{data, size};
  SinkScript sink;
  Buffer out{ScriptedSink{&sink}, provider.ConsumeBool()};
  std::string written;

  while (provider.remaining_bytes() != 0) {
    switch (provider.ConsumeIntegralInRange(0, 3)) {
      case 0: {
        std::string const text =
            provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange<std::size_t>(0, 1100));
        out << text;
        written += text;
        break;
      }
      case 1:
        out.flush();
        break;
      case 2:
        sink.largest_write = provider.ConsumeIntegralInRange<std::size_t>(1, 600);
        break;
      default:
        sink.capacity = provider.ConsumeBool()
                            ? SIZE_MAX
                            : sink.accepted.size() + provider.ConsumeIntegralInRange(0, 600);
        break;
    }
    check(written.starts_with(sink.accepted));
    check(out.pending() <= Buffer::kCapacity);
  }

  sink.capacity = SIZE_MAX;
  out.flush();
  check(written.starts_with(sink.accepted));
  check(out.pending() == 0);
  if (!out.failed()) {
    check(sink.accepted == written);
  }
  return 0;
}
