// The floor: the same system calls a run must make, with no parsing and no rule.
#include <unistd.h>

int main() {
  char input[512];
  bool const done = write(1, " DIGITE DIA MES ANO: ", 21) == 21 &&
                    read(0, input, sizeof input) >= 0 && write(1, " DATA VALIDA: ", 14) == 14;
  return done ? 0 : 1;
}
