// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The limit: a static PIE with no C library at all, whose entry point makes
// the floor's three calls and ends. Nothing a process can do costs less.
// x86-64 Linux only: the calls are made by hand.
namespace {

constexpr long kRead = 0;
constexpr long kWrite = 1;
constexpr long kExitGroup = 231;

// A read or write of the given descriptor and buffer.
void transfer(long number, long descriptor, void const* buffer, unsigned long size) {
  long result = 0;
  asm volatile("syscall"
               : "=a"(result)
               : "a"(number), "D"(descriptor), "S"(buffer), "d"(size)
               : "rcx", "r11", "memory");
  static_cast<void>(result);
}

[[noreturn]] void end() {
  asm volatile("syscall" : : "a"(kExitGroup), "D"(0) : "rcx", "r11", "memory");
  __builtin_unreachable();
}

}  // namespace

extern "C" [[noreturn]] void _start() {
  static char const prompt[] = " DIGITE DIA MES ANO: ";
  static char const verdict[] = " DATA VALIDA: ";
  char input[512];
  transfer(kWrite, 1, prompt, sizeof prompt - 1);
  transfer(kRead, 0, input, sizeof input);
  transfer(kWrite, 1, verdict, sizeof verdict - 1);
  end();
}
