// Descriptors and the terminal test through the POSIX calls, which WASI's C
// library has too; and, where there are signals, the set-up of the streams.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#ifndef __wasi__
#include <csignal>
#endif

#include "platform.hpp"

namespace vendrel::platform {
namespace {

// The non-blocking flag lives on the open file description, which a
// terminal or pipe shares with whoever else holds it; if another process set
// it, a call fails with EAGAIN where it would otherwise have waited.
bool would_block() noexcept { return errno == EAGAIN || errno == EWOULDBLOCK; }

// After a read or write failed: whether to try it again. A signal only cut
// the wait short; a descriptor that would block is slept on in poll, so that
// waiting costs no CPU. Whatever poll reports, the repeated call tells the
// truth (a hang-up or error shows there). Out of line, to keep the call that
// runs once a chunk short.
[[gnu::noinline]] bool ready_to_retry(int fd, short readiness) noexcept {
  if (would_block()) {
    pollfd watched{fd, readiness, 0};
    static_cast<void>(::poll(&watched, 1, -1));
    return true;
  }
  return errno == EINTR;
}

// Repeats one read or write until it transfers bytes, meets the end or fails
// for real.
template <class Transfer>
ssize_t transfer_when_ready(int fd, short readiness, Transfer transfer) noexcept {
  for (;;) {
    ssize_t const result = transfer();
    if (result >= 0 || !ready_to_retry(fd, readiness)) {
      return result;
    }
  }
}

}  // namespace

std::ptrdiff_t FileReader::read(char* buffer, std::size_t capacity) const noexcept {
  return transfer_when_ready(fd_, POLLIN, [&] { return ::read(fd_, buffer, capacity); });
}

std::ptrdiff_t FileWriter::write(char const* bytes, std::size_t count) const noexcept {
  return transfer_when_ready(fd_, POLLOUT, [&] { return ::write(fd_, bytes, count); });
}

bool is_terminal(int fd) noexcept { return ::isatty(fd) == 1; }

// WASI has no signals: its set-up and confinement are in wasi.cpp.
#ifndef __wasi__
void set_up_standard_streams() noexcept { std::signal(SIGPIPE, SIG_IGN); }

#ifndef __linux__
// Other Unix systems confine a process by means of their own (pledge,
// Capsicum, sandbox profiles); none is applied yet. Linux's is in linux.cpp.
void confine() noexcept {}
#endif
#endif

}  // namespace vendrel::platform
