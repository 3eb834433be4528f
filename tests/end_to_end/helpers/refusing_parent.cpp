// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// A parent whose own seccomp policy refuses some calls, as an old kernel or a
// container's policy would:
//
//   refusing_parent [--nofile=N] [--init-nofile=N] [--without-proc | --lying-proc]
//                   [--keep-privileges] [--filter] REFUSAL... -- PROGRAM [ARGUMENT...]
//
// Each REFUSAL is CALL[=FIRST]:ERROR, as `close_range:ENOSYS` (before Linux
// 5.9), `seccomp=2:EINVAL` (SECCOMP_GET_ACTION_AVAIL before 4.14) or
// `prctl=38:EPERM` (PR_SET_NO_NEW_PRIVS under a container's policy): the
// call, with that first argument if one is given, fails with that error;
// `poll` names poll and ppoll both. Every other call goes through. Given
// any refusal, the parent sets no_new_privs, as it must to install its
// filter unless it holds CAP_SYS_ADMIN; with --keep-privileges it leaves
// no_new_privs unset and installs the filter as root does (through a user
// namespace of its own where it is not root). With --filter it installs one
// even with nothing to refuse, as a container's default profile does. Then
// it runs PROGRAM, which inherits the filter. With --nofile=N the soft limit
// on descriptors is N; with --init-nofile=N PROGRAM runs as process 2 of a
// PID namespace of its own, whose init (process 1) has a soft limit of N
// and PROGRAM the one it had, and the parent ends with PROGRAM's status;
// with --without-proc PROGRAM sees no /proc, as in a container that mounts
// none, and with --lying-proc a /proc that is a plain folder listing only
// descriptors 0 and 1 in self/fd (each through a user namespace where the
// parent is not root; status 77 where the kernel refuses one).
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Where the low half of a call's first argument is, as the program's own
// filter reads it.
#include "platform/linux_filter.hpp"

namespace {

struct Call {
  char const* name;
  std::uint32_t number;
};

constexpr Call kCalls[] = {
    {"close_range", __NR_close_range},
    {"seccomp", __NR_seccomp},
    {"prctl", __NR_prctl},
    {"prlimit64", __NR_prlimit64},
    {"getdents64", __NR_getdents64},
    {"ptrace", __NR_ptrace},
#ifdef __NR_getrlimit
    {"getrlimit", __NR_getrlimit},
#endif
#ifdef __NR_poll
    {"poll", __NR_poll},
#endif
    {"poll", __NR_ppoll},
};

struct Error {
  char const* name;
  std::uint32_t value;
};

constexpr Error kErrors[] = {
    {"ENOSYS", ENOSYS}, {"EPERM", EPERM}, {"EINVAL", EINVAL}, {"EACCES", EACCES}, {"EIO", EIO},
};

using Program = std::array<sock_filter, 64>;

void add(Program& program, std::size_t& size, sock_filter instruction) {
  if (size == program.size()) {
    std::fprintf(stderr, "refusing_parent: too many refusals\n");
    std::exit(2);
  }
  program[size++] = instruction;
}

// Adds the refusal of each call named CALL[=FIRST]:ERROR; false if the words
// name no such call or error.
bool adds_refusal(Program& program, std::size_t& size, char const* words) {
  char const* const colon = std::strrchr(words, ':');
  char const* const equals = std::strchr(words, '=');
  if (colon == nullptr) {
    return false;
  }
  std::size_t const name_length =
      static_cast<std::size_t>((equals != nullptr && equals < colon ? equals : colon) - words);
  Error const* error = nullptr;
  for (Error const& known : kErrors) {
    if (std::strcmp(colon + 1, known.name) == 0) {
      error = &known;
    }
  }
  if (error == nullptr) {
    return false;
  }
  bool known = false;
  for (Call const& call : kCalls) {
    if (std::strlen(call.name) != name_length || std::strncmp(words, call.name, name_length) != 0) {
      continue;
    }
    known = true;
    sock_filter const refuse = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | error->value);
    sock_filter const number = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
    add(program, size, number);
    if (equals != nullptr && equals < colon) {
      auto const first = static_cast<std::uint32_t>(std::strtoul(equals + 1, nullptr, 0));
      add(program, size, BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call.number, 0, 3));
      add(program, size,
          BPF_STMT(BPF_LD | BPF_W | BPF_ABS, vendrel::platform::linux_filter::kDescriptorOffset));
      add(program, size, BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, first, 0, 1));
    } else {
      add(program, size, BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call.number, 0, 1));
    }
    add(program, size, refuse);
  }
  return known;
}

bool writes_new(char const* path) {
  int const fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  return fd >= 0 && ::close(fd) == 0;
}

bool writes(char const* path, char const* text) {
  int const fd = ::open(path, O_WRONLY | O_CLOEXEC);
  bool const written =
      fd >= 0 && ::write(fd, text, std::strlen(text)) == static_cast<ssize_t>(std::strlen(text));
  if (fd >= 0) {
    ::close(fd);
  }
  return written;
}

// A user namespace where an ordinary user is root, and so holds every
// capability over what the namespace owns; root needs none.
bool holds_capabilities() {
  uid_t const user = ::geteuid();
  gid_t const group = ::getegid();
  if (user == 0) {
    return true;
  }
  std::array<char, 64> map{};
  if (::unshare(CLONE_NEWUSER) != 0 || !writes("/proc/self/setgroups", "deny")) {
    return false;
  }
  std::snprintf(map.data(), map.size(), "0 %u 1", static_cast<unsigned>(user));
  if (!writes("/proc/self/uid_map", map.data())) {
    return false;
  }
  std::snprintf(map.data(), map.size(), "0 %u 1", static_cast<unsigned>(group));
  return writes("/proc/self/gid_map", map.data());
}

// A mount namespace of the parent's own, with an empty folder over /proc,
// or, lying, one that lists descriptors 0 and 1 as /proc/self/fd would.
bool hides_proc(bool lying) {
  if (!holds_capabilities() || ::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
    return false;
  }
  return !lying || (::mkdir("/proc/self", 0755) == 0 && ::mkdir("/proc/self/fd", 0755) == 0 &&
                    writes_new("/proc/self/fd/0") && writes_new("/proc/self/fd/1"));
}

// Waits for the child and ends as it did: with its status, or by its
// signal.
[[noreturn]] void ends_as(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    ::signal(WTERMSIG(status), SIG_DFL);
    ::raise(WTERMSIG(status));
  }
  std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 2);
}

// Returns in process 2 of a new PID namespace, with the limit it had, while
// process 1 waits for it with a soft limit of init_limit; false where no
// such namespace can be had.
bool runs_beside_an_init(rlim_t init_limit) {
  rlimit own{};
  if (!holds_capabilities() || ::getrlimit(RLIMIT_NOFILE, &own) != 0 ||
      ::unshare(CLONE_NEWPID) != 0) {
    return false;
  }
  pid_t const init = ::fork();
  if (init < 0) {
    return false;
  }
  if (init > 0) {
    ends_as(init);
  }
  rlimit lowered = own;
  lowered.rlim_cur = init_limit;
  if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) {
    std::perror("refusing_parent: setrlimit");
    std::_Exit(2);
  }
  pid_t const program = ::fork();
  if (program < 0) {
    std::perror("refusing_parent: fork");
    std::_Exit(2);
  }
  if (program > 0) {
    ends_as(program);
  }
  return ::setrlimit(RLIMIT_NOFILE, &own) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Fixed room, no heap: the helper links the C library alone, as the
  // program does, in every build.
  Program program{};
  std::size_t size = 0;
  bool keeps_privileges = false;
  bool filters = false;
  int at = 1;
  for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
    if (std::strncmp(argv[at], "--nofile=", 9) == 0) {
      rlimit limit{};
      ::getrlimit(RLIMIT_NOFILE, &limit);
      limit.rlim_cur = std::strtoul(argv[at] + 9, nullptr, 10);
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        std::perror("refusing_parent: setrlimit");
        return 2;
      }
    } else if (std::strncmp(argv[at], "--init-nofile=", 14) == 0) {
      if (!runs_beside_an_init(std::strtoul(argv[at] + 14, nullptr, 10))) {
        std::perror("refusing_parent: no PID namespace of its own");
        return 77;
      }
    } else if (std::strcmp(argv[at], "--without-proc") == 0 ||
               std::strcmp(argv[at], "--lying-proc") == 0) {
      if (!hides_proc(std::strcmp(argv[at], "--lying-proc") == 0)) {
        std::perror("refusing_parent: no mount namespace of its own");
        return 77;
      }
    } else if (std::strcmp(argv[at], "--keep-privileges") == 0) {
      if (!holds_capabilities()) {
        std::perror("refusing_parent: no user namespace of its own");
        return 77;
      }
      keeps_privileges = true;
    } else if (std::strcmp(argv[at], "--filter") == 0) {
      filters = true;
    } else if (!adds_refusal(program, size, argv[at])) {
      std::fprintf(stderr, "refusing_parent: no such call or error to refuse: %s\n", argv[at]);
      return 2;
    }
  }
  if (at + 1 >= argc) {
    std::fprintf(stderr,
                 "usage: refusing_parent [--nofile=N] [--init-nofile=N] "
                 "[--without-proc | --lying-proc] [--keep-privileges] [--filter] "
                 "CALL[=FIRST]:ERROR... -- PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  // With nothing to refuse and no filter asked for, none: the program may
  // take any mode.
  if (size > 0 || filters) {
    add(program, size, BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog const filter{static_cast<unsigned short>(size), program.data()};
    if ((!keeps_privileges && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
      std::perror("refusing_parent: seccomp");
      return 2;
    }
  }
  ::execv(argv[at + 1], argv + at + 1);
  std::perror("refusing_parent: exec");
  return 2;
}
