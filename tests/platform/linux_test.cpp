// The confinement itself, in forked children whose standard input and output
// are pipes: blocking, the child takes strict mode; with its input left
// non-blocking, the filter. Either way it may read its input, write its
// output and end, and nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform.hpp"
#include "posix_pipe.hpp"

namespace vendrel::platform {
namespace {

// How a child ended: by its own end with a status, or by a signal.
struct Ending {
  int status = -1;
  int signal = 0;
};

class Confined : public testing::TestWithParam<Confinement> {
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
      Confinement const confinement = confine();
      if (confinement != GetParam()) {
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

  // What each mode does to a call it does not allow.
  static int refusal() { return GetParam() == Confinement::kStrict ? SIGKILL : SIGSYS; }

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
    if (GetParam() == Confinement::kFilter) {
      pollfd readable{kStandardInput, POLLIN, 0};
      if (::poll(&readable, 1, -1) != 1) {
        ::_exit(end(Confinement::kFilter, 1));
      }
    }
    if (::read(kStandardInput, &byte, 1) != 1 || byte != 'i' ||
        ::write(kStandardOutput, "o", 1) != 1) {
      ::_exit(end(GetParam(), 1));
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
        ::_exit(end(GetParam(), 1));
      }
    }
  });
  if (GetParam() == Confinement::kStrict) {
    EXPECT_EQ(ending.status, 3);
  } else {
    EXPECT_EQ(ending.signal, SIGSYS);
  }
  EXPECT_EQ(written(), "");
  EXPECT_EQ(run_confined([] {
              char byte = 0;
              static_cast<void>(::read(kStandardOutput, &byte, 1));
            }).signal,
            GetParam() == Confinement::kStrict ? 0 : SIGSYS);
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

INSTANTIATE_TEST_SUITE_P(BothModes, Confined,
                         testing::Values(Confinement::kStrict, Confinement::kFilter),
                         [](testing::TestParamInfo<Confinement> const& info) {
                           return info.param == Confinement::kStrict ? "Strict" : "Filter";
                         });

}  // namespace
}  // namespace vendrel::platform
