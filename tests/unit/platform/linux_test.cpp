// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The confinement itself, in forked children whose standard input and output
// are pipes: blocking, the child takes strict mode; with its input left
// non-blocking, the filter. Either way it may read its input, write its
// output and end, and nothing else. Under a seccomp filter the tests inherit
// (a container's, a build box's), the kernel takes no strict mode, and the
// child takes the filter instead.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>

#include "pipe.hpp"
#include "platform.hpp"

namespace vendrel::platform {
namespace {

// Why the kernel refuses a child of the tests' here the mode (its error; 0
// where it takes it): strict mode, which a parent's filter rules out, or a
// filter of its own that allows every call, which a parent's policy may
// refuse. Asked of a child started as every test's is, rather than read
// from /proc, which a build root may not mount; it ends with the one end
// strict mode leaves it (exit, not exit_group).
int refusal_here(Confinement mode) {
  pid_t const child = ::fork();
  if (child == 0) {
    long taken = 0;
    if (mode == Confinement::kStrict) {
      taken = ::syscall(SYS_prctl, PR_SET_SECCOMP, SECCOMP_MODE_STRICT, 0, 0, 0);
    } else {
      sock_filter allow = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
      sock_fprog const program{.len = 1, .filter = &allow};
      ::syscall(SYS_prctl, PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
      taken = ::syscall(SYS_prctl, PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0);
    }
    ::syscall(SYS_exit, taken == 0 ? 0 : errno);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return ECHILD;
  }
  return WEXITSTATUS(status);
}

// Asked once, before any test's child confines itself.
bool const strict_mode_here = refusal_here(Confinement::kStrict) == 0;
int const filter_refusal = refusal_here(Confinement::kFilter);

// A test of children that confine themselves: skipped, naming why, where a
// child here may take no filter of its own, and so shows no confinement.
template <class Parameter>
class ConfiningTest : public testing::TestWithParam<Parameter> {
 protected:
  void SetUp() override {
    if (filter_refusal != 0) {
      GTEST_SKIP() << "a process started here may take no seccomp filter of its own ("
                   << std::strerror(filter_refusal) << "), so no child can show its confinement";
    }
  }
};

// The mode a child takes here where it would take `wanted` under no filter.
Confinement here(Confinement wanted) {
  return wanted == Confinement::kStrict && !strict_mode_here ? Confinement::kFilter : wanted;
}

// A file in the tests' temporary folder (TMPDIR), open for reading and
// writing, already unlinked.
int scratch_file() {
  std::string path = testing::TempDir() + "vendrel-scratch-XXXXXX";
  int const fd = ::mkstemp(path.data());
  if (fd >= 0) {
    ::unlink(path.c_str());
  }
  return fd;
}

// How a child ended: by its own end with a status, or by a signal.
struct Ending {
  int status = -1;
  int signal = 0;
};

class Confined : public ConfiningTest<Confinement> {
 protected:
  // Runs `calls` in a child on the test's pipes once it has confined itself,
  // then ends it with status 3; a child that found itself in another mode
  // ends with 4. A byte waits on its input; what it writes, the test reads.
  template <class Calls>
  Ending run_confined(Calls calls) {
    char const given = 'i';
    EXPECT_EQ(::write(input_.writer(), &given, 1), 1);
    pid_t const child = ::fork();
    if (child == 0) {
      ::dup2(input_.reader(), kStandardInput);
      ::dup2(output_.writer(), kStandardOutput);
      if (GetParam() == Confinement::kFilter) {
        ::fcntl(kStandardInput, F_SETFL, ::fcntl(kStandardInput, F_GETFL) | O_NONBLOCK);
      }
      Confinement const confinement = confine(is_terminal(kStandardOutput));
      if (confinement != expected()) {
        ::_exit(4);
      }
      calls();
      ::_exit(end(confinement, 3));
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) {
      return {-1, WTERMSIG(status)};
    }
    return {WEXITSTATUS(status), 0};
  }

  // The mode the child takes here.
  static Confinement expected() { return here(GetParam()); }

  // What each mode does to a call it does not allow.
  static int refusal() { return expected() == Confinement::kStrict ? SIGKILL : SIGSYS; }

  std::string written() {
    output_.close_end(1);
    std::string bytes;
    char byte = 0;
    while (::read(output_.reader(), &byte, 1) == 1) {
      bytes += byte;
    }
    return bytes;
  }

  Pipe input_;
  Pipe output_;
};

TEST_P(Confined, ReadsItsInputWritesItsOutputAndEnds) {
  Ending const ending = run_confined([] {
    char byte = 0;
    if (expected() == Confinement::kFilter) {
      pollfd readable{kStandardInput, POLLIN, 0};
      if (::poll(&readable, 1, -1) != 1) {
        ::_exit(end(Confinement::kFilter, 1));
      }
    }
    if (::read(kStandardInput, &byte, 1) != 1 || byte != 'i' ||
        ::write(kStandardOutput, "o", 1) != 1) {
      ::_exit(end(expected(), 1));
    }
  });
  EXPECT_EQ(ending.status, 3);
  EXPECT_EQ(ending.signal, 0);
  EXPECT_EQ(written(), "o");
}

TEST_P(Confined, KillsTheProcessAtAnyOtherCall) {
  EXPECT_EQ(run_confined([] { ::syscall(SYS_openat, AT_FDCWD, "/dev/null", O_RDONLY); }).signal,
            refusal());
  EXPECT_EQ(run_confined([] { ::syscall(SYS_getpid); }).signal, refusal());
  EXPECT_EQ(run_confined([] { ::fork(); }).signal, refusal());
}

// Nothing but the standard streams is left to write to: every other
// descriptor is closed, and the filter refuses any but 1 for writing and 0
// for reading besides.
TEST_P(Confined, ReachesNoOtherDescriptor) {
  Ending const ending = run_confined([] {
    // The child's copies of the pipes' ends are open until it confines itself.
    for (int const fd : {2, 3, 4, 5, 6}) {
      if (::write(fd, "x", 1) != -1 || errno != EBADF) {
        ::_exit(end(expected(), 1));
      }
    }
  });
  if (expected() == Confinement::kStrict) {
    EXPECT_EQ(ending.status, 3);
  } else {
    EXPECT_EQ(ending.signal, SIGSYS);
  }
  EXPECT_EQ(written(), "");
  EXPECT_EQ(run_confined([] {
              char byte = 0;
              static_cast<void>(::read(kStandardOutput, &byte, 1));
            }).signal,
            expected() == Confinement::kStrict ? 0 : SIGSYS);
}

#if defined(__x86_64__) && !defined(__ILP32__)
// The filter's calls through the kernel's other tables: x32's numbers, and
// the 32-bit table that int 0x80 reaches, where 3 is read. (Strict mode has
// a list of its own for each table.)
class ConfinedByTheFilter : public Confined {};

TEST_P(ConfinedByTheFilter, RefusesTheCallsOfOtherTables) {
  EXPECT_EQ(run_confined([] { ::syscall(__X32_SYSCALL_BIT | __NR_read, 0, nullptr, 0); }).signal,
            SIGSYS);
  EXPECT_EQ(run_confined([] {
              long result = 3;
              asm volatile("int $0x80" : "+a"(result) : "b"(0), "c"(0), "d"(0) : "memory");
            }).signal,
            SIGSYS);
}

INSTANTIATE_TEST_SUITE_P(Filter, ConfinedByTheFilter, testing::Values(Confinement::kFilter));
#endif

// Strict mode checks no descriptor, has no poll, cannot end a second thread
// and binds no other task: each of these leaves the run to the filter, even
// with both streams blocking. A closed stream changes nothing. A set-up
// that needs one is given the name of a terminal whose other side the test
// holds.
struct Surroundings {
  char const* name;
  void (*set_up)(char const* terminal);
  Confinement expected;
  bool needs_terminal = false;
};

void reopen(int fd, int descriptor) {
  ::dup2(descriptor, fd);
  ::close(descriptor);
}

Surroundings const kSurroundings[] = {
    {"OutputOpenForReadingToo", [](char const*) { reopen(kStandardOutput, scratch_file()); },
     Confinement::kFilter},
    {"InputOpenForWritingToo", [](char const*) { reopen(kStandardInput, scratch_file()); },
     Confinement::kFilter},
    // Open for reading only, so that only its being a terminal counts.
    {"InputATerminal",
     [](char const* terminal) { reopen(kStandardInput, ::open(terminal, O_RDONLY | O_NOCTTY)); },
     Confinement::kFilter, true},
    {"OutputATerminal",
     [](char const* terminal) { reopen(kStandardOutput, ::open(terminal, O_WRONLY | O_NOCTTY)); },
     Confinement::kFilter, true},
    {"ASecondThread",
     [](char const*) {
       std::thread([] { std::this_thread::sleep_for(std::chrono::minutes(1)); }).detach();
     },
     Confinement::kFilter},
    // A task of its own that shares the memory, which is no thread: the
    // kernel binds it to neither mode.
    {"ATaskSharingTheMemory",
     [](char const*) {
       alignas(16) static char stack[64 * 1024];
       // It ends with the child, and at once where the child ended before
       // it could ask to: no task outlives the test holding its streams.
       static pid_t child = 0;
       child = ::getpid();
       ::clone(
           [](void*) {
             ::prctl(PR_SET_PDEATHSIG, SIGKILL);
             if (::getppid() == child) {
               std::this_thread::sleep_for(std::chrono::minutes(1));
             }
             return 0;
           },
           stack + sizeof stack, CLONE_VM | SIGCHLD, nullptr);
     },
     Confinement::kFilter},
    {"InputClosed", [](char const*) { ::close(kStandardInput); }, Confinement::kStrict},
    {"OutputClosed", [](char const*) { ::close(kStandardOutput); }, Confinement::kStrict},
};

class ConfinedIn : public ConfiningTest<Surroundings> {};

// The child ends with 3 in the expected mode, 4 in another; a thread left
// running would keep it from ending at all. The terminal's other side stays
// open in the test, since the child closes its own copy as it confines
// itself, and a terminal whose other side has closed is no longer one.
TEST_P(ConfinedIn, TakesTheModeThatHoldsThere) {
  Pipe input;
  Pipe output;
  int controller = -1;
  char const* terminal = nullptr;
  if (GetParam().needs_terminal) {
    controller = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (controller < 0) {
      GTEST_SKIP() << "no pseudo-terminal can be had here (" << std::strerror(errno)
                   << "): is /dev/pts mounted?";
    }
    ASSERT_EQ(::grantpt(controller), 0);
    ASSERT_EQ(::unlockpt(controller), 0);
    terminal = ::ptsname(controller);
  }
  Confinement const expected = here(GetParam().expected);
  pid_t const child = ::fork();
  if (child == 0) {
    ::dup2(input.reader(), kStandardInput);
    ::dup2(output.writer(), kStandardOutput);
    GetParam().set_up(terminal);
    Confinement const confinement = confine(is_terminal(kStandardOutput));
    ::_exit(end(confinement, confinement == expected ? 3 : 4));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (controller >= 0) {
    ::close(controller);
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

INSTANTIATE_TEST_SUITE_P(Surroundings, ConfinedIn, testing::ValuesIn(kSurroundings),
                         [](testing::TestParamInfo<Surroundings> const& info) {
                           return info.param.name;
                         });

// Where neither close_range nor /proc's listing can close the descriptors,
// every number below the soft limit is closed, and none from it up: a
// parent may have lowered the limit after opening one there. The limit is
// read whichever way the kernel answers: prlimit64 alone, getrlimit alone
// (where the architecture has it), or neither, where every number below
// the kernel's default ceiling is closed. The hard limit lies above the
// soft one.
struct LimitReading {
  char const* name;
  std::array<long, 2> refused;  // beside close_range and /proc's opening; -1 for none
  bool keeps_the_descriptor_at_the_limit;
};

#ifdef SYS_getrlimit
constexpr long kGetrlimit = SYS_getrlimit;
#else
constexpr long kGetrlimit = -1;
#endif

LimitReading const kLimitReadings[] = {
    {"ThroughPrlimit64Alone", {kGetrlimit, -1}, true},
#ifdef SYS_getrlimit
    {"ThroughGetrlimitAlone", {SYS_prlimit64, -1}, true},
#endif
    {"Unreadable", {SYS_prlimit64, kGetrlimit}, false},
};

// Has the kernel fail each call given, for this process, with its error:
// a parent's policy, as an old kernel or a container would show it.
void refuse(std::initializer_list<std::pair<long, int>> calls) {
  std::array<sock_filter, 16> program{};
  std::size_t size = 0;
  program[size++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
  for (auto const& [call, error] : calls) {
    if (call >= 0) {
      program[size++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1);
      program[size++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<unsigned>(error));
    }
  }
  program[size++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  sock_fprog const filter{.len = static_cast<unsigned short>(size), .filter = program.data()};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter, 0, 0) != 0) {
    ::_exit(5);
  }
}

class ClosedByNumber : public ConfiningTest<LimitReading> {};

// The child holds the writing ends of two pipes, at the limit less one and
// at the limit; once it has confined itself, it says so and waits, and the
// test sees, by whether each pipe's reader has hung up, which it still
// holds.
TEST_P(ClosedByNumber, UpToTheSoftLimitAndNoFurther) {
  constexpr int kLimit = 32;
  rlimit held{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &held), 0);
  if (held.rlim_max <= kLimit) {
    GTEST_SKIP() << "the hard limit on descriptors here (" << held.rlim_max
                 << ") leaves no room above a soft limit of " << kLimit;
  }
  rlim_t const hard = std::min<rlim_t>(held.rlim_max, 2 * kLimit);
  Pipe input;
  Pipe output;
  Pipe below;
  Pipe at;
  pid_t const child = ::fork();
  if (child == 0) {
    ::dup2(input.reader(), kStandardInput);
    ::dup2(output.writer(), kStandardOutput);
    rlimit limit{hard, hard};
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::dup2(below.writer(), kLimit - 1);
    ::dup2(at.writer(), kLimit);
    limit.rlim_cur = kLimit;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    auto const& [first, second] = GetParam().refused;
    refuse({{SYS_close_range, ENOSYS}, {SYS_openat, ENOENT}, {first, ENOSYS}, {second, ENOSYS}});
    Confinement const confinement = confine(false);
    char byte = 0;
    if (confinement != Confinement::kFilter || ::write(kStandardOutput, "o", 1) != 1 ||
        ::read(kStandardInput, &byte, 1) != 1) {
      ::_exit(end(confinement, 4));
    }
    ::_exit(end(confinement, 3));
  }
  output.close_end(1);
  below.close_end(1);
  at.close_end(1);
  // Once it has said so, what it holds is final.
  char confined = 0;
  EXPECT_EQ(::read(output.reader(), &confined, 1), 1);
  std::array<pollfd, 2> readers{{{below.reader(), POLLIN, 0}, {at.reader(), POLLIN, 0}}};
  EXPECT_GE(::poll(readers.data(), readers.size(), 0), 1);
  EXPECT_EQ(readers[0].revents & POLLHUP, POLLHUP) << "the descriptor below the limit is open";
  EXPECT_EQ(readers[1].revents & POLLHUP,
            GetParam().keeps_the_descriptor_at_the_limit ? 0 : POLLHUP)
      << "the descriptor at the limit is closed, or open where it should not be";
  char const given = 'i';
  EXPECT_EQ(::write(input.writer(), &given, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

INSTANTIATE_TEST_SUITE_P(LimitReadings, ClosedByNumber, testing::ValuesIn(kLimitReadings),
                         [](testing::TestParamInfo<LimitReading> const& info) {
                           return info.param.name;
                         });

INSTANTIATE_TEST_SUITE_P(BothModes, Confined,
                         testing::Values(Confinement::kStrict, Confinement::kFilter),
                         [](testing::TestParamInfo<Confinement> const& info) {
                           return info.param == Confinement::kStrict ? "Strict" : "Filter";
                         });

}  // namespace
}  // namespace vendrel::platform
