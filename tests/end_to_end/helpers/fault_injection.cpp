// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// Loaded into vendrel with LD_PRELOAD, it stands in for read and write and
// makes one chosen call of a run go wrong. VENDREL_FAULT is
// "read K OUTCOME" or "write K OUTCOME": the K-th read or write (counted
// from 1) gives OUTCOME instead of what the kernel would:
//   EINTR, EAGAIN, EIO, ENOSPC  fails with that error, transferring nothing;
//   short                       transfers one byte of those asked for;
//   zero                        transfers nothing and reports 0.
// Every other call goes to the kernel as it is. VENDREL_FAULT_COUNTS names a
// file in which the run's counts of reads and writes are kept as it goes, so
// that a test can count the calls of a run; they live in memory shared with
// the file, since a confined process may make no call to write them out.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

enum Call { kRead, kWrite };

struct Fault {
  Call call = kRead;
  long ordinal = 0;  // 0: no fault
  char outcome[16] = {};
};

Fault fault;
std::uint64_t local_counts[2] = {};
std::uint64_t* counts = local_counts;

// Everything is set up before main, while the process may still open files.
[[gnu::constructor]] void set_up() {
  if (char const* const said = std::getenv("VENDREL_FAULT")) {
    char call[8] = {};
    if (std::sscanf(said, "%7s %ld %15s", call, &fault.ordinal, fault.outcome) != 3) {
      std::abort();
    }
    fault.call = std::strcmp(call, "write") == 0 ? kWrite : kRead;
    // A fault this library does not know would pass for ENOSPC unnoticed.
    bool const known = std::strcmp(call, "read") == 0 || std::strcmp(call, "write") == 0;
    bool outcome_known = false;
    for (char const* const outcome : {"EINTR", "EAGAIN", "EIO", "ENOSPC", "short", "zero"}) {
      outcome_known = outcome_known || std::strcmp(fault.outcome, outcome) == 0;
    }
    if (!known || !outcome_known || fault.ordinal < 1) {
      std::abort();
    }
  }
  if (char const* const path = std::getenv("VENDREL_FAULT_COUNTS")) {
    int const fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, sizeof local_counts) != 0) {
      std::abort();
    }
    void* const shared =
        ::mmap(nullptr, sizeof local_counts, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (shared == MAP_FAILED) {
      std::abort();
    }
    counts = static_cast<std::uint64_t*>(shared);
  }
}

// The call as the kernel makes it, or as the fault has it.
ssize_t transfer(Call call, int fd, void* bytes, size_t count) {
  long const number = call == kRead ? SYS_read : SYS_write;
  ++counts[call];
  if (fault.ordinal == 0 || fault.call != call ||
      counts[call] != static_cast<std::uint64_t>(fault.ordinal)) {
    return ::syscall(number, fd, bytes, count);
  }
  char const* const outcome = fault.outcome;
  if (std::strcmp(outcome, "short") == 0) {
    return ::syscall(number, fd, bytes, count < 1 ? count : 1);
  }
  if (std::strcmp(outcome, "zero") == 0) {
    return 0;
  }
  errno = std::strcmp(outcome, "EINTR") == 0    ? EINTR
          : std::strcmp(outcome, "EAGAIN") == 0 ? EAGAIN
          : std::strcmp(outcome, "EIO") == 0    ? EIO
                                                : ENOSPC;
  return -1;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t capacity) {
  return transfer(kRead, fd, buffer, capacity);
}

extern "C" ssize_t write(int fd, void const* bytes, size_t count) {
  return transfer(kWrite, fd, const_cast<void*>(bytes), count);
}
