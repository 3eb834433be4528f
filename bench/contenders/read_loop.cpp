// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The floor for long inputs: what any program bound to 512-byte requests
// must do, reading to the end and looking at nothing. Built with
// -DSTRICT_MODE it first enters the kernel's strict seccomp mode, as a
// confined vendrel does, and ends its thread as strict mode has it: the toll
// each call of any confined process pays, which no program can remove.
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
  char chunk[512];
  while (read(0, chunk, sizeof chunk) > 0) {
  }
  static_cast<void>(write(1, " DATA VALIDA: ", 14));
#ifdef STRICT_MODE
  syscall(SYS_exit, 0);
#endif
  return 0;
}
