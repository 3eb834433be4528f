// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The same job written the usual way with the standard iostreams.
#include <iostream>

int main() {
  int dia = 0;
  int mes = 0;
  int ano = 0;
  std::cout << " DIGITE DIA MES ANO: ";
  // cin is tied to cout, so the prompt is flushed before the read waits.
  std::cin >> dia >> mes >> ano;
  bool const leap = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
  // A month outside 1 to 12 also gets 31 here; the check on mes below rejects it.
  int const last = mes == 2                                          ? (leap ? 29 : 28)
                   : (mes == 4 || mes == 6 || mes == 9 || mes == 11) ? 30
                                                                     : 31;
  bool const valid = ano >= 1 && mes >= 1 && mes <= 12 && dia >= 1 && dia <= last;
  std::cout << (valid ? " DATA VALIDA: " : " DATA INVALIDA: ");
  return 0;
}
