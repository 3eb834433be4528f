// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The signals a failed write would end the process by, on the systems that
// have them: apart so that linux.cpp and other_posix.cpp, whose set-up of
// the standard streams this is, share one list. WASI has no signals.
#pragma once

#include <csignal>

namespace vendrel::platform::posix_signals {

// A pipe whose reader has gone and a file grown to the size limit the parent
// set would end the process by a signal; ignored, each is a failed write.
inline void ignore_those_of_failed_writes() noexcept {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace vendrel::platform::posix_signals
