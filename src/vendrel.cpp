// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// vendrel: asks for a day, a month and a year and tells whether that date
// exists in the Gregorian calendar.

#include <cstdint>
#include <cstdlib>

#include "byte_stream.hpp"
#include "date_rule.hpp"
#include "field_reader.hpp"
#include "output_buffer.hpp"
#include "platform.hpp"

using namespace vendrel;

// The platform's descriptors are what the dialogue's streams read and write.
static_assert(ByteSource<platform::FileReader>);
static_assert(ByteSink<platform::FileWriter>);

namespace {

// Asked once: how the output is buffered and how the run is confined both
// turn on it.
bool const output_is_terminal = platform::is_terminal(platform::kStandardOutput);

// Unit-buffered at a terminal, so that each text shows as it is written;
// elsewhere the output waits until a read or the end of the run.
OutputBuffer<platform::FileWriter> cout{platform::FileWriter{platform::kStandardOutput},
                                        output_is_terminal};

// Tied to cout: the prompt is passed on before the program waits for input.
// Built at compile time, so that a run spends nothing on it.
static_assert(Tie<decltype(cout)>);
constinit FieldReader<platform::FileReader, decltype(cout)> cin{
    platform::FileReader{platform::kStandardInput}, cout};

}  // namespace

int main() {
  // Bytes in and out as they are, and a reader that has gone makes a write
  // fail instead of ending the process.
  platform::set_up_standard_streams();
  // From here on the process can only read its input, write its output,
  // wait and end, whatever the input does to the reader.
  platform::Confinement const confinement = platform::confine(output_is_terminal);

  // A field whose read fails keeps its value, and 0 is no day, month or
  // year, so such a run is judged invalid.
  std::int32_t dia = 0;
  std::int32_t mes = 0;
  std::int32_t ano = 0;

  cout << " DIGITE DIA MES ANO: ";
  cin >> dia >> mes >> ano;
  if (is_valid_date(dia, mes, ano)) {
    cout << " DATA VALIDA: ";
  } else {
    cout << " DATA INVALIDA: ";
  }

  // The status tells a calling script whether the whole input could be read
  // and the verdict reached it: a verdict on a cut input, or one that was
  // lost, is no answer to rely on.
  cout.flush();
  bool const faulted = cin.read_failed() || cout.failed();
  return platform::end(confinement, faulted ? EXIT_FAILURE : EXIT_SUCCESS);
}
