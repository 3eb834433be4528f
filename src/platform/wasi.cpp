// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// What WASI does differently; its descriptors and terminal test are
// posix.cpp's, through the same calls of its C library. There, nothing
// interrupts a call, and the terminal test can only go by the descriptor's
// file type and rights (a character device that cannot seek); the bytes
// written are the same whatever it answers.
#include "platform.hpp"

namespace vendrel::platform {

// The streams carry bytes as they are, and there is no SIGPIPE to ignore: a
// write into a pipe whose reader has gone simply fails.
void set_up_standard_streams() noexcept {}

// A module is confined already: it holds the descriptors its runtime gave it
// and can reach nothing but through them.
Confinement confine(bool /*output_is_terminal*/) noexcept { return Confinement::kNone; }

}  // namespace vendrel::platform
