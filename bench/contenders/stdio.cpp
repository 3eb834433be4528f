// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The same job written with C stdio.
#include <cstdio>

int main() {
  int dia = 0;
  int mes = 0;
  int ano = 0;
  std::fputs(" DIGITE DIA MES ANO: ", stdout);
  // The prompt has no newline, so it could sit in the buffer while scanf waits.
  std::fflush(stdout);
  // %i takes the base from the prefix, so 010 reads as 8; a field not converted stays 0, which the
  // test below rejects.
  static_cast<void>(std::scanf("%i%i%i", &dia, &mes, &ano));
  bool const leap = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
  // A month outside 1 to 12 also gets 31 here; the range test on mes rejects it.
  int const last = mes == 2                                          ? (leap ? 29 : 28)
                   : (mes == 4 || mes == 6 || mes == 9 || mes == 11) ? 30
                                                                     : 31;
  bool const valid = ano >= 1 && mes >= 1 && mes <= 12 && dia >= 1 && dia <= last;
  std::fputs(valid ? " DATA VALIDA: " : " DATA INVALIDA: ", stdout);
  return 0;
}
