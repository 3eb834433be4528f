#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform.hpp"

namespace vendrel::platform {
namespace {

// WASI has no signals: nothing interrupts a call, and a write into a pipe
// whose reader has gone simply fails. A descriptor the host left
// non-blocking still fails with EAGAIN where it would have waited, so the
// call is repeated once poll says it can go on.
template <class Transfer>
ssize_t transfer_when_ready(int fd, short readiness, Transfer transfer) noexcept {
  for (;;) {
    ssize_t const result = transfer();
    if (result >= 0 || errno != EAGAIN) {
      return result;
    }
    pollfd watched{fd, readiness, 0};
    static_cast<void>(::poll(&watched, 1, -1));
  }
}

}  // namespace

std::ptrdiff_t FileReader::read(char* buffer, std::size_t capacity) const noexcept {
  return transfer_when_ready(fd_, POLLIN, [&] { return ::read(fd_, buffer, capacity); });
}

std::ptrdiff_t FileWriter::write(char const* bytes, std::size_t count) const noexcept {
  return transfer_when_ready(fd_, POLLOUT, [&] { return ::write(fd_, bytes, count); });
}

// All WASI tells of a descriptor is its file type and rights: the C library
// takes a character device that cannot seek for a terminal.
bool is_terminal(int fd) noexcept { return ::isatty(fd) == 1; }

// The streams carry bytes as they are, and there is no SIGPIPE to ignore.
void set_up_standard_streams() noexcept {}

// A module is confined already: it holds the descriptors its runtime gave it
// and can reach nothing but through them.
void confine() noexcept {}

}  // namespace vendrel::platform
