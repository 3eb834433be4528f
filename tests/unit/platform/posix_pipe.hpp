// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// A pipe a POSIX platform test holds, both ends closed when it goes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

namespace vendrel::platform {

struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(ends), 0); }
  ~Pipe() { close_both(); }
  Pipe(Pipe const&) = delete;
  Pipe& operator=(Pipe const&) = delete;
  int reader() const { return ends[0]; }
  int writer() const { return ends[1]; }
  void close_end(int i) {
    if (ends[i] >= 0) {
      ::close(ends[i]);
      ends[i] = -1;
    }
  }
  void close_both() {
    close_end(0);
    close_end(1);
  }
};

}  // namespace vendrel::platform
