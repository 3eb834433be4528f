// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// A pipe a platform test holds, both ends closed when it goes.
#pragma once

#include <gtest/gtest.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vendrel::platform {

struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() { EXPECT_EQ(open_ends(ends), 0); }
  ~Pipe() { close_both(); }
  Pipe(Pipe const&) = delete;
  Pipe& operator=(Pipe const&) = delete;
  int reader() const { return ends[0]; }
  int writer() const { return ends[1]; }
  void close_end(int i) {
    if (ends[i] >= 0) {
      close_descriptor(ends[i]);
      ends[i] = -1;
    }
  }
  void close_both() {
    close_end(0);
    close_end(1);
  }

 private:
  // The system's calls, the one place that names them. Windows's C library
  // opens a pipe in text mode unless told otherwise, and asks its size.
#ifdef _WIN32
  static int open_ends(int (&pair)[2]) { return ::_pipe(pair, 4096, _O_BINARY); }
  static void close_descriptor(int fd) { ::_close(fd); }
#else
  static int open_ends(int (&pair)[2]) { return ::pipe(pair); }
  static void close_descriptor(int fd) { ::close(fd); }
#endif
};

}  // namespace vendrel::platform
