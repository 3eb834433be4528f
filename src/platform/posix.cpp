// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// Reading and writing a descriptor through the POSIX calls, which every
// system here but Windows has (WASI's C library among them). What else each
// system does is in its own file: linux.cpp, wasi.cpp, other_posix.cpp.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform.hpp"

namespace vendrel::platform {
namespace {

// The non-blocking flag lives on the open file description, which a
// terminal or pipe shares with whoever else holds it; if another process set
// it, a call fails with EAGAIN where it would otherwise have waited.
bool would_block() noexcept { return errno == EAGAIN || errno == EWOULDBLOCK; }

// Sleeps until fd is ready for the call that would have blocked. False where
// it cannot: poll itself fails (a parent's policy may refuse it) or reports
// an error on fd (a terminal that hung up while the run waited), and the
// call it waited for then fails too, rather than spinning or passing for the
// end. A signal only cuts the sleep short.
bool sleeps_until_ready(int fd, bool for_output) noexcept {
  pollfd watched{
      .fd = fd, .events = static_cast<short>(for_output ? POLLOUT : POLLIN), .revents = 0};
  if (::poll(&watched, 1, -1) < 0) {
    return errno == EINTR;
  }
  return (watched.revents & (POLLERR | POLLNVAL)) == 0;
}

// A terminal whose other side closed while the run slept in poll wakes it
// reporting the hang-up, and the read that follows fails (EIO) or, once the
// kernel has finished hanging the terminal up, reads as the end. Asked only
// then: such a terminal now reports an error, where a pipe whose writer has
// gone or a file at its end does not.
bool hung_up(int fd) noexcept {
  pollfd watched{.fd = fd, .events = POLLIN, .revents = 0};
  return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLERR) != 0;
}

// After a read or write failed: whether to try it again. A signal only cut
// the wait short; a descriptor that would block is waited on (asleep, where
// the process may still sleep in poll, which sets slept), so that waiting
// costs no CPU. A descriptor that poll calls ready and that still would
// block (a FUSE file may answer so) is tried again after each poll: every
// turn waits on its server, so the loop goes only as fast as that server
// answers. Out of line, to keep the call that runs once a chunk short.
[[gnu::noinline]] bool ready_to_retry(int fd, bool for_output, bool& slept) noexcept {
  if (would_block()) {
    if (!detail::may_sleep_in_poll()) {
      return true;
    }
    slept = true;
    return sleeps_until_ready(fd, for_output);
  }
  return errno == EINTR;
}

// Repeats one read or write until it transfers bytes, meets the end or fails
// for real. An end met after sleeping is an error where the descriptor hung
// up meanwhile, so that a hang-up gives the same answer however it and the
// read interleave.
template <class Transfer>
ssize_t transfer_when_ready(int fd, bool for_output, Transfer transfer) noexcept {
  bool slept = false;
  for (;;) {
    ssize_t const result = transfer();
    if (result == 0 && slept && !for_output && hung_up(fd)) {
      errno = EIO;
      return -1;
    }
    if (result >= 0 || !ready_to_retry(fd, for_output, slept)) {
      return result;
    }
  }
}

}  // namespace

std::ptrdiff_t FileReader::read(char* buffer, std::size_t capacity) const noexcept {
  return transfer_when_ready(fd_, false, [&] { return ::read(fd_, buffer, capacity); });
}

std::ptrdiff_t FileWriter::write(char const* bytes, std::size_t count) const noexcept {
  return transfer_when_ready(fd_, true, [&] { return ::write(fd_, bytes, count); });
}

}  // namespace vendrel::platform
