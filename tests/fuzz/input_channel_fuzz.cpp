// Arbitrary bytes delivered in chunks of sizes the fuzzer picks: the reader
// must see the text up to the first byte 26 with every carriage return gone,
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

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  using namespace vendrel;
  using namespace vendrel::testing;

  FuzzedDataProvider provider{data, size};
  std::vector<std::size_t> chunks(provider.ConsumeIntegralInRange<std::size_t>(1, 8));
  for (std::size_t& chunk : chunks) {
    chunk = provider.ConsumeIntegralInRange<std::size_t>(1, 1024);
  }
  std::ptrdiff_t const after_input = provider.ConsumeBool() ? 0 : -1;
  std::string const input = provider.ConsumeRemainingBytesAsString();

  SourceScript script{input, chunks, after_input};
  InputChannel<ScriptedSource> channel{ScriptedSource{&script}};
  check(drain(channel) == text_mode(input));

  std::size_t const requests = script.requests.size();
  check(drain(channel).empty());
  check(script.requests.size() == requests);
  for (std::size_t request : script.requests) {
    check(request <= InputChannel<ScriptedSource>::kChunkSize);
  }
  return 0;
}
