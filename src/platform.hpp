// The thin layer over the operating system: file descriptors, the terminal
// test and signal dispositions. Nothing else in the program touches them.
#pragma once

#include <cstddef>

namespace vendrel::platform {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;

// A byte source over a file descriptor; a read interrupted by a signal is
// tried again rather than taken as the end.
class FileReader {
 public:
  constexpr explicit FileReader(int fd) noexcept : fd_{fd} {}
  std::ptrdiff_t read(char* buffer, std::size_t capacity) const noexcept;

 private:
  int fd_;
};

// A byte sink over a file descriptor; a write interrupted by a signal before
// it wrote anything is tried again.
class FileWriter {
 public:
  constexpr explicit FileWriter(int fd) noexcept : fd_{fd} {}
  std::ptrdiff_t write(char const* bytes, std::size_t count) const noexcept;

 private:
  int fd_;
};

bool is_terminal(int fd) noexcept;

// Writing into a pipe whose reader has gone then fails like any other write
// instead of killing the process.
void ignore_broken_pipe() noexcept;

}  // namespace vendrel::platform
