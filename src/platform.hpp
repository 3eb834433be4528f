// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The thin layer over the operating system: file descriptors, the terminal
// test, how the standard streams are set up and how the process is confined.
// Nothing else in the program touches them. Each system has its own file
// under platform/.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vendrel::platform {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;

// A byte source over a file descriptor. It gives what one read gave, 0 at the
// end, or a negative number on an error. A read interrupted by a signal, or
// one on a descriptor some other process left non-blocking, waits for the
// bytes rather than passing for the end.
class FileReader {
 public:
  constexpr explicit FileReader(int fd) noexcept : fd_{fd} {}
  std::ptrdiff_t read(char* buffer, std::size_t capacity) const noexcept;

 private:
  int fd_;
};

// A byte sink over a file descriptor. It gives how many bytes one write took,
// or a negative number on an error; like the reader, it waits out signals and
// a non-blocking descriptor that is momentarily full.
class FileWriter {
 public:
  constexpr explicit FileWriter(int fd) noexcept : fd_{fd} {}
  std::ptrdiff_t write(char const* bytes, std::size_t count) const noexcept;

 private:
  int fd_;
};

// Whether fd is an interactive terminal (a console on Windows).
bool is_terminal(int fd) noexcept;

// Makes standard input and output plain byte streams whose faults come back
// as errors: the program applies the text rules itself, and a write into a
// pipe whose reader has gone fails like any other write instead of ending
// the process.
void set_up_standard_streams() noexcept;

// How far the process has confined itself.
enum class Confinement : std::uint8_t {
  kNone,    // unconfined: no means, refused, or under valgrind or a sanitizer
  kStrict,  // the kernel's strict mode: read, write, exit and nothing else
  kFilter,  // a filter: read from standard input, write to standard output,
            // wait in poll and end
};

// Takes from the process every power but reading its standard input, writing
// its standard output, waiting on them and ending, so that whatever the input
// makes of the reader, it can do nothing else; every other descriptor it
// inherited is closed first. Called once the streams are set up and before
// any input is read. Where the system has no such means, or refuses them,
// the run goes on unconfined: its output is the same.
[[nodiscard]] Confinement confine(bool output_is_terminal) noexcept;

// The end of a run, once all output has been passed on. A confined process
// ends here, its one thread ending with the status, the only end strict mode
// allows. An unconfined one gets the status back, for main to return it and
// end through the C library's exit, which runs what was registered to run
// at exit (leak checks among them) and costs a run nothing more.
[[nodiscard]] int end(Confinement confinement, int status) noexcept;

namespace detail {

// For the platform files only: whether a read or write that would block may
// sleep in poll until its descriptor is ready. Not where the process's
// confinement leaves it no poll; there the call is simply tried again.
bool may_sleep_in_poll() noexcept;

}  // namespace detail

}  // namespace vendrel::platform
