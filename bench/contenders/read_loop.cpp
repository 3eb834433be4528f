// The floor for long inputs: what any program bound to 512-byte requests
// must do, reading to the end and looking at nothing.
#include <unistd.h>

int main() {
  char chunk[512];
  while (read(0, chunk, sizeof chunk) > 0) {
  }
  static_cast<void>(write(1, " DATA VALIDA: ", 14));
  return 0;
}
