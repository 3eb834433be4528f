// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// What a POSIX system other than Linux and WASI does beyond posix.cpp: the C
// library's terminal test, the signals of a failed write ignored, and no
// confinement yet.
#include <unistd.h>

#include "platform.hpp"
#include "platform/posix_signals.hpp"

namespace vendrel::platform {

bool is_terminal(int fd) noexcept { return ::isatty(fd) == 1; }

void set_up_standard_streams() noexcept { posix_signals::ignore_those_of_failed_writes(); }

// Such systems confine a process by means of their own (pledge, Capsicum,
// sandbox profiles); none is applied yet.
Confinement confine(bool /*output_is_terminal*/) noexcept { return Confinement::kNone; }

// Unconfined, a run ends as any program does, and a call that would block
// may always sleep in poll.
int end(Confinement /*confinement*/, int status) noexcept { return status; }

bool detail::may_sleep_in_poll() noexcept { return true; }

}  // namespace vendrel::platform
