// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <tuple>
#include <vector>

#include "pipe.hpp"
#include "platform.hpp"

namespace vendrel::platform {
namespace {

TEST(FileReader, GivesTheBytesThenZeroAtTheEndAndNegativeOnAnError) {
  Pipe pipe;
  ASSERT_EQ(::write(pipe.writer(), "12 5", 4), 4);
  pipe.close_end(1);
  FileReader const reader{pipe.reader()};
  char buffer[512];
  EXPECT_EQ(reader.read(buffer, sizeof buffer), 4);
  EXPECT_EQ(reader.read(buffer, sizeof buffer), 0);
  EXPECT_LT(FileReader{-1}.read(buffer, sizeof buffer), 0);
}

extern "C" void note_signal(int) {}

// A handler for SIGUSR1 installed without SA_RESTART, for as long as the
// object lives: a call blocked in a thread that it interrupts returns EINTR
// unless the caller tries again.
class InterruptingSignal {
 public:
  InterruptingSignal() {
    struct sigaction action = {};
    action.sa_handler = note_signal;
    EXPECT_EQ(::sigaction(SIGUSR1, &action, &previous_), 0);
  }
  ~InterruptingSignal() { ::sigaction(SIGUSR1, &previous_, nullptr); }
  InterruptingSignal(InterruptingSignal const&) = delete;
  InterruptingSignal& operator=(InterruptingSignal const&) = delete;

  // Lets the thread block, interrupts it, and lets the interruption land.
  static void interrupt(std::thread& blocked) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::pthread_kill(blocked.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

 private:
  struct sigaction previous_ = {};
};

void set_non_blocking(int fd) { ASSERT_EQ(::fcntl(fd, F_SETFL, O_NONBLOCK), 0); }

// After the interruption the reader must go on waiting, and then give what
// came: the bytes, or the end if the writer closed instead. A blocking
// descriptor is interrupted in its read, a non-blocking one in the poll that
// waits for it.
TEST(FileReader, RetriesAReadInterruptedByASignal) {
  for (bool const non_blocking : {false, true}) {
    for (bool const writer_closes : {false, true}) {
      InterruptingSignal const signal;
      Pipe pipe;
      if (non_blocking) {
        set_non_blocking(pipe.reader());
      }
      std::atomic<std::ptrdiff_t> received{-2};
      std::thread blocked([&] {
        char buffer[16];
        received = FileReader{pipe.reader()}.read(buffer, sizeof buffer);
      });
      InterruptingSignal::interrupt(blocked);
      if (writer_closes) {
        pipe.close_end(1);
      } else {
        ASSERT_EQ(::write(pipe.writer(), "7", 1), 1);
      }
      blocked.join();
      EXPECT_EQ(received, writer_closes ? 0 : 1)
          << "non-blocking: " << non_blocking << ", writer closes: " << writer_closes;
    }
  }
}

// Fills a pipe to the last byte and gives how many bytes it took.
std::size_t fill(Pipe& pipe) {
  int const flags = ::fcntl(pipe.writer(), F_GETFL);
  EXPECT_EQ(::fcntl(pipe.writer(), F_SETFL, flags | O_NONBLOCK), 0);
  char const filler[4096] = {};
  std::size_t capacity = 0;
  for (ssize_t written = 0; (written = ::write(pipe.writer(), filler, sizeof filler)) > 0;) {
    capacity += static_cast<std::size_t>(written);
  }
  EXPECT_EQ(::fcntl(pipe.writer(), F_SETFL, flags), 0);
  return capacity;
}

// A descriptor another process left non-blocking must not turn "nothing yet"
// into the end of the input: the reader waits for what comes, or for the end.
TEST(FileReader, WaitsOnADescriptorLeftNonBlocking) {
  for (bool const writer_closes : {false, true}) {
    Pipe pipe;
    set_non_blocking(pipe.reader());
    std::thread late_writer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (writer_closes) {
        pipe.close_end(1);
      } else {
        EXPECT_EQ(::write(pipe.writer(), "29 2", 4), 4);
      }
    });
    char buffer[16];
    EXPECT_EQ(FileReader{pipe.reader()}.read(buffer, sizeof buffer), writer_closes ? 0 : 4)
        << "writer closes: " << writer_closes;
    late_writer.join();
  }
}

// Likewise a full pipe is no failure: the writer waits until there is room.
TEST(FileWriter, WaitsOnADescriptorLeftNonBlocking) {
  Pipe pipe;
  std::size_t const capacity = fill(pipe);
  set_non_blocking(pipe.writer());
  std::thread late_reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<char> drained(capacity);
    EXPECT_GT(::read(pipe.reader(), drained.data(), drained.size()), 0);
  });
  EXPECT_EQ(FileWriter{pipe.writer()}.write("7", 1), 1);
  late_reader.join();
}

// ...while a real fault still fails at once, non-blocking or not.
TEST(FileWriter, FailsANonBlockingWriteWhoseReaderHasGone) {
  set_up_standard_streams();
  Pipe pipe;
  std::ignore = fill(pipe);
  set_non_blocking(pipe.writer());
  pipe.close_end(0);
  EXPECT_LT(FileWriter{pipe.writer()}.write("x", 1), 0);
  EXPECT_EQ(errno, EPIPE);
}

// Likewise a write blocked on a full pipe must go on waiting for room.
TEST(FileWriter, RetriesAWriteInterruptedByASignal) {
  InterruptingSignal const signal;
  Pipe pipe;
  std::size_t const capacity = fill(pipe);

  std::atomic<std::ptrdiff_t> written{-2};
  std::thread blocked([&] { written = FileWriter{pipe.writer()}.write("7", 1); });
  InterruptingSignal::interrupt(blocked);
  std::vector<char> drained(capacity);
  ASSERT_GT(::read(pipe.reader(), drained.data(), drained.size()), 0);
  blocked.join();
  EXPECT_EQ(written, 1);
}

TEST(FileWriter, FailsQuietlyIntoAPipeWithNoReader) {
  set_up_standard_streams();
  Pipe pipe;
  pipe.close_end(0);
  EXPECT_LT(FileWriter{pipe.writer()}.write("x", 1), 0);
  EXPECT_EQ(errno, EPIPE);
}

TEST(FileWriter, WritesIntoAPipe) {
  Pipe pipe;
  EXPECT_EQ(FileWriter{pipe.writer()}.write("abc", 3), 3);
  char buffer[4];
  EXPECT_EQ(::read(pipe.reader(), buffer, sizeof buffer), 3);
}

TEST(IsTerminal, KnowsAPseudoTerminal) {
  int controller = -1;
  int terminal = -1;
  if (::openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0) {
    GTEST_SKIP() << "no pseudo-terminal can be had here (" << std::strerror(errno)
                 << "): is /dev/pts mounted?";
  }
  EXPECT_TRUE(is_terminal(terminal));
  ::close(controller);
  ::close(terminal);
}

TEST(IsTerminal, TakesNoPipeOrClosedDescriptorForOne) {
  Pipe pipe;
  EXPECT_FALSE(is_terminal(pipe.writer()));
  EXPECT_FALSE(is_terminal(-1));
}

}  // namespace
}  // namespace vendrel::platform
