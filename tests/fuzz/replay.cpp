// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// Replays a fuzz input without libFuzzer, on targets it does not reach: the
// bytes of standard input go to the fuzz target's entry point once, whose
// broken property ends the run abnormally.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size);

int main() {
  using namespace vendrel::platform;
  set_up_standard_streams();
  FileReader const in{kStandardInput};
  std::vector<std::uint8_t> input;
  char chunk[4096];
  for (std::ptrdiff_t got = 0; (got = in.read(chunk, sizeof chunk)) != 0;) {
    if (got < 0) {
      return 2;
    }
    input.insert(input.end(), chunk, chunk + got);
  }
  return LLVMFuzzerTestOneInput(input.data(), input.size());
}
