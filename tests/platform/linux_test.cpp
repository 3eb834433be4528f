#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform.hpp"

namespace vendrel::platform {
namespace {

// Runs `calls` in a child that has confined itself and then ends with status
// 3; gives how the child ended.
template <class Calls>
int status_of_confined(Calls calls) {
  pid_t const child = ::fork();
  if (child == 0) {
    confine();
    calls();
    ::_exit(3);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  return status;
}

bool ended_with_3(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 3; }
bool killed_for_a_forbidden_call(int status) {
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS;
}

TEST(Confine, LeavesReadingWritingWaitingAndEnding) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  int const status = status_of_confined([&] {
    char byte = 'x';
    pollfd readable{ends[0], POLLIN, 0};
    if (::write(ends[1], &byte, 1) != 1 || ::poll(&readable, 1, -1) != 1 ||
        ::read(ends[0], &byte, 1) != 1) {
      ::_exit(1);
    }
  });
  ::close(ends[0]);
  ::close(ends[1]);
  EXPECT_TRUE(ended_with_3(status)) << status;
}

TEST(Confine, KillsTheProcessAtAnyOtherCall) {
  EXPECT_TRUE(killed_for_a_forbidden_call(
      status_of_confined([] { static_cast<void>(::open("/dev/null", O_RDONLY)); })));
  EXPECT_TRUE(killed_for_a_forbidden_call(status_of_confined([] { ::syscall(SYS_getpid); })));
  EXPECT_TRUE(killed_for_a_forbidden_call(status_of_confined([] { ::fork(); })));
}

#if defined(__x86_64__) && !defined(__ILP32__)
// The same calls through the kernel's other tables: x32's numbers, and the
// 32-bit table that int 0x80 reaches, where 3 is read.
TEST(Confine, RefusesTheCallsOfOtherTables) {
  EXPECT_TRUE(killed_for_a_forbidden_call(
      status_of_confined([] { ::syscall(__X32_SYSCALL_BIT | __NR_read, 0, nullptr, 0); })));
  EXPECT_TRUE(killed_for_a_forbidden_call(status_of_confined([] {
    long result = 3;
    asm volatile("int $0x80" : "+a"(result) : "b"(0), "c"(0), "d"(0) : "memory");
  })));
}
#endif

}  // namespace
}  // namespace vendrel::platform
