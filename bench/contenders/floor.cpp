// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The floor: the same system calls a run must make, with no parsing and no
// rule. Built with -DSTRICT_MODE it first enters the kernel's strict seccomp
// mode and ends its thread as strict mode has it, as a confined vendrel
// does: what that mode itself costs a run.
#include <unistd.h>

#ifdef STRICT_MODE
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

int main() {
#ifdef STRICT_MODE
  static_cast<void>(prctl(PR_SET_SECCOMP, SECCOMP_MODE_STRICT));
#endif
  char input[512];
  bool const done = write(1, " DIGITE DIA MES ANO: ", 21) == 21 &&
                    read(0, input, sizeof input) >= 0 && write(1, " DATA VALIDA: ", 14) == 14;
#ifdef STRICT_MODE
  syscall(SYS_exit, done ? 0 : 1);
#endif
  return done ? 0 : 1;
}
