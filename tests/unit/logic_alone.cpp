// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The logic without the platform: built from the logic library alone, with
// each of its headers compiled by itself beside it, this runs the dialogue
// on a date in memory. Were any part of the logic to reach for a descriptor,
// this would not link.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "byte_stream.hpp"
#include "date_rule.hpp"
#include "field_reader.hpp"
#include "output_buffer.hpp"

namespace {

struct MemorySource {
  std::string_view* rest;
  std::ptrdiff_t read(char* buffer, std::size_t capacity) const {
    std::size_t const count = rest->size() < capacity ? rest->size() : capacity;
    for (std::size_t i = 0; i < count; ++i) {
      buffer[i] = (*rest)[i];
    }
    rest->remove_prefix(count);
    return static_cast<std::ptrdiff_t>(count);
  }
};

struct MemorySink {
  char* bytes;
  std::size_t* size;
  std::ptrdiff_t write(char const* given, std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) {
      bytes[*size + i] = given[i];
    }
    *size += count;
    return static_cast<std::ptrdiff_t>(count);
  }
};

}  // namespace

int main() {
  std::string_view input = "29 2 2000\n";
  char written[64] = {};
  std::size_t size = 0;
  vendrel::OutputBuffer<MemorySink> out{MemorySink{written, &size}, false};
  vendrel::FieldReader<MemorySource, decltype(out)> in{MemorySource{&input}, out};
  std::int32_t dia = 0;
  std::int32_t mes = 0;
  std::int32_t ano = 0;
  out << " DIGITE DIA MES ANO: ";
  in >> dia >> mes >> ano;
  out << (vendrel::is_valid_date(dia, mes, ano) ? " DATA VALIDA: " : " DATA INVALIDA: ");
  out.flush();
  return std::string_view{written, size} == " DIGITE DIA MES ANO:  DATA VALIDA: " ? 0 : 1;
}
