// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// Loaded into vendrel with LD_PRELOAD, it stands in for read: at the first
// read, once the program has confined itself, it tries what the variable
// VENDREL_FORBIDDEN names, and then reads as read would.
//   open  opens a file (and says so on standard error if it could);
//   fd2   writes a line to standard error;
//   fd3   writes a line to descriptor 3, which the test left open;
//   read1 reads from standard output, which may be open read-write;
//   write0 writes a line to standard input, which may be open read-write;
//   thread starts, before main, a thread that sleeps for a minute, as a
//         parent's library might, and tries nothing; the program starts
//         once it is asleep;
//   waiting starts, before main, a thread that only waits (a yield, a wait
//         on a condition variable, a sleep), and lets the program start at
//         once: the thread's own start-up and its waits come when they come,
//         before the program confines itself or after;
//   clone_vm starts, before main, a task that shares the program's memory
//         and descriptors but is no thread of it (clone with CLONE_VM and
//         CLONE_FILES), which opens /dev/null once the program waits and
//         sleeps until the program's thread ends; the program starts once
//         it is asleep;
//   nothing tries nothing: the library is only there, as a parent's is.
// A confined run is killed at each try but the last, and the lines never
// arrive.
#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

char const* forbidden = nullptr;
bool tried = false;

// The thread or task a parent's library started, once it knows its own id.
std::atomic<pid_t> sleeper{0};

// The task's own stack, since it shares the program's memory.
alignas(16) char task_stack[64 * 1024];

// A thread bound by the run's filter meets it at its next call: one still
// starting would be killed by it, as the run's documentation says. So the
// program starts only once the thread is asleep in its one call, the kernel's
// sleep, which /proc tells first in the thread's syscall file.
void wait_until_asleep() {
  while (sleeper.load() == 0) {
    std::this_thread::yield();
  }
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/syscall", static_cast<int>(sleeper.load()));
  for (;;) {
    char text[32] = {};
    int const fd = ::open(path, O_RDONLY | O_CLOEXEC);
    // Not through read, which this library stands in for.
    long const got = fd < 0 ? -1 : ::syscall(SYS_read, fd, text, sizeof text - 1);
    if (fd >= 0) {
      ::close(fd);
    }
    long const call = got > 0 ? std::strtol(text, nullptr, 10) : -1;
    if (call == SYS_clock_nanosleep
#ifdef SYS_clock_nanosleep_time64
        || call == SYS_clock_nanosleep_time64
#endif
#ifdef SYS_nanosleep
        || call == SYS_nanosleep
#endif
    ) {
      return;
    }
    std::this_thread::yield();
  }
}

// The environment is read before main, while the process may still read it.
[[gnu::constructor]] void read_what_to_try() {
  forbidden = std::getenv("VENDREL_FORBIDDEN");
  if (forbidden != nullptr && std::strcmp(forbidden, "thread") == 0) {
    std::thread([] {
      sleeper = static_cast<pid_t>(::syscall(SYS_gettid));
      std::this_thread::sleep_for(std::chrono::minutes(1));
    }).detach();
    wait_until_asleep();
  } else if (forbidden != nullptr && std::strcmp(forbidden, "waiting") == 0) {
    std::thread([] {
      std::this_thread::yield();
      std::mutex mutex;
      std::condition_variable never;
      std::unique_lock<std::mutex> held(mutex);
      never.wait_for(held, std::chrono::milliseconds(300));
      std::this_thread::sleep_for(std::chrono::minutes(1));
    }).detach();
  } else if (forbidden != nullptr && std::strcmp(forbidden, "clone_vm") == 0) {
    // A task of its own, which ends with the program's thread.
    ::clone(
        [](void*) {
          ::prctl(PR_SET_PDEATHSIG, SIGKILL);
          sleeper = static_cast<pid_t>(::syscall(SYS_gettid));
          // Once the program waits, a descriptor of the task's own.
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          ::open("/dev/null", O_RDONLY);
          for (;;) {
            std::this_thread::sleep_for(std::chrono::minutes(1));
          }
          return 0;
        },
        task_stack + sizeof task_stack, CLONE_VM | CLONE_FILES | SIGCHLD, nullptr);
    wait_until_asleep();
  }
}

void say(int fd, char const* line) {
  static_cast<void>(::syscall(SYS_write, fd, line, std::strlen(line)));
}

void try_the_forbidden() {
  if (forbidden == nullptr || std::strcmp(forbidden, "open") == 0) {
    long const fd = ::syscall(SYS_openat, AT_FDCWD, "/dev/null", O_RDONLY);
    if (fd >= 0) {
      say(2, "opened /dev/null while confined\n");
    }
  } else if (std::strcmp(forbidden, "fd2") == 0) {
    say(2, "reached descriptor 2\n");
  } else if (std::strcmp(forbidden, "fd3") == 0) {
    say(3, "reached descriptor 3\n");
  } else if (std::strcmp(forbidden, "read1") == 0) {
    char byte = 0;
    if (::syscall(SYS_read, 1, &byte, 1) >= 0) {
      say(1, "read standard output back\n");
    }
  } else if (std::strcmp(forbidden, "write0") == 0) {
    say(0, "overwrote standard input\n");
  }
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t capacity) {
  if (!tried) {
    tried = true;
    try_the_forbidden();
  }
  return ::syscall(SYS_read, fd, buffer, capacity);
}
