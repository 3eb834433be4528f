// vendrel: asks for a day, a month and a year and tells whether that date
// exists in the Gregorian calendar.

#include <cstdint>
#include <cstdlib>

#include "date_rule.hpp"
#include "field_reader.hpp"
#include "output_buffer.hpp"
#include "platform.hpp"

namespace {

using namespace vendrel;

// Unit-buffered at a terminal, so that each text shows as it is written.
OutputBuffer<platform::FileWriter> cout{platform::FileWriter{platform::kStandardOutput},
                                        platform::is_terminal(platform::kStandardOutput)};

FieldReader<platform::FileReader, decltype(cout)> cin{
    platform::FileReader{platform::kStandardInput}, cout};

}  // namespace

int main() {
  platform::ignore_broken_pipe();

  // A field whose read fails keeps its value, and 0 is a valid day, month
  // and year to none, so such a run is judged invalid.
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

  // The status tells a calling script whether the verdict reached it.
  cout.flush();
  return cout.failed() ? EXIT_FAILURE : EXIT_SUCCESS;
}
