// The floor: the same system calls a run must make, with no parsing and no rule.
#include <unistd.h>

int main() {
  char input[512];
  static_cast<void>(write(1, " DIGITE DIA MES ANO: ", 21));
  static_cast<void>(read(0, input, sizeof input));
  static_cast<void>(write(1, " DATA VALIDA: ", 14));
  return 0;
}
