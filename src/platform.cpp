/*
 * Passes reads and writes to the POSIX calls, repeating them while a signal interrupts; short
 * counts and other errors reach the caller.
 */
#include "platform.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace vendrel::platform {

std::ptrdiff_t FileReader::read(char* buffer, std::size_t capacity) const noexcept {
  ssize_t received = 0;
  do {
    received = ::read(fd_, buffer, capacity);
  } while (received < 0 && errno == EINTR);
  return received;
}

std::ptrdiff_t FileWriter::write(char const* bytes, std::size_t count) const noexcept {
  ssize_t written = 0;
  do {
    written = ::write(fd_, bytes, count);
  } while (written < 0 && errno == EINTR);
  return written;
}

bool is_terminal(int fd) noexcept { return ::isatty(fd) == 1; }

// With SIGPIPE ignored, writing to a closed pipe returns -1 with EPIPE.
void ignore_broken_pipe() noexcept { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace vendrel::platform
