// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// Micro-benchmark of the input channel and the field reader over input held
// in memory: bytes per second through each kind of long run, and the time
// for one typical date line. A tool for tuning the loops that run once a
// byte, not a test: run build-bench/bench/reader_bench.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "field_reader.hpp"

namespace {

using namespace vendrel;

// Serves its text as a pipe would, at most one request's worth at a time.
struct MemorySource {
  std::string const* text;
  std::size_t* delivered;
  std::ptrdiff_t read(char* buffer, std::size_t capacity) const {
    std::size_t const count = std::min(capacity, text->size() - *delivered);
    std::copy_n(text->data() + *delivered, count, buffer);
    *delivered += count;
    return static_cast<std::ptrdiff_t>(count);
  }
};

struct NoTie {
  void flush() {}
};

// Reads the three fields of `text`, as one run of the program does.
void read_fields(benchmark::State& state, std::string const& text) {
  for (auto _ : state) {
    std::size_t delivered = 0;
    NoTie tie;
    FieldReader<MemorySource, NoTie> reader{MemorySource{&text, &delivered}, tie};
    std::int32_t dia = 0;
    std::int32_t mes = 0;
    std::int32_t ano = 0;
    reader >> dia >> mes >> ano;
    benchmark::DoNotOptimize(dia + mes + ano);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

constexpr std::size_t kLongRun = 8 << 20;

void BM_Spaces(benchmark::State& state) {
  static std::string const text = std::string(kLongRun, ' ') + "31 12 1999\n";
  read_fields(state, text);
}

void BM_LeadingZeros(benchmark::State& state) {
  static std::string const text = std::string(kLongRun, '0') + "1 1 2000\n";
  read_fields(state, text);
}

void BM_DigitsPastTheRange(benchmark::State& state) {
  static std::string const text = "1" + std::string(kLongRun, '9') + " 1 2000\n";
  read_fields(state, text);
}

void BM_WhitespaceWithCarriageReturns(benchmark::State& state) {
  static std::string const text = [] {
    std::string whitespace;
    while (whitespace.size() < kLongRun) {
      whitespace += "  \t\r";
    }
    return whitespace + "31 12 1999\n";
  }();
  read_fields(state, text);
}

void BM_DateLine(benchmark::State& state) {
  static std::string const text = "31 12 1999\n";
  read_fields(state, text);
}

BENCHMARK(BM_Spaces);
BENCHMARK(BM_LeadingZeros);
BENCHMARK(BM_DigitsPastTheRange);
BENCHMARK(BM_WhitespaceWithCarriageReturns);
BENCHMARK(BM_DateLine);

}  // namespace

BENCHMARK_MAIN();
