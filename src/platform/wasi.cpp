// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// What WASI does beyond posix.cpp, whose reads and writes go through the same
// calls of its C library. There, nothing interrupts a call, and the terminal
// test can only go by the descriptor's file type and rights (a character
// device that cannot seek); the bytes written are the same whatever it
// answers.
#include <unistd.h>

#include "platform.hpp"

namespace vendrel::platform {

bool is_terminal(int fd) noexcept { return ::isatty(fd) == 1; }

// The streams carry bytes as they are, and there is no SIGPIPE to ignore: a
// write into a pipe whose reader has gone simply fails.
void set_up_standard_streams() noexcept {}

// A module is confined already: it holds the descriptors its runtime gave it
// and can reach nothing but through them. So the program confines nothing,
// ends as any program does, and a call that would block may always sleep in
// poll.
Confinement confine(bool /*output_is_terminal*/) noexcept { return Confinement::kNone; }

int end(Confinement /*confinement*/, int status) noexcept { return status; }

bool detail::may_sleep_in_poll() noexcept { return true; }

}  // namespace vendrel::platform
