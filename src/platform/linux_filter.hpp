// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The seccomp filter a Linux run takes where its standard streams may be left
// non-blocking: a classic-BPF program, assembled at compile time, that lets
// the process read standard input, write standard output, wait in poll and
// end, lets a thread start and wait in ways that reach nothing outside the
// process, and kills it at anything else. Apart from linux.cpp so that the
// tests can run it over every call of every architecture without a kernel.
#pragma once

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/futex.h>
#include <linux/seccomp.h>
#include <sys/syscall.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace vendrel::platform::linux_filter {

// The architecture whose call numbers the filter names. A call made through
// any other (a 32-bit call on a 64-bit kernel, say) has numbers of its own,
// so it is refused whatever its number.
#if defined(__x86_64__) && !defined(__ILP32__)
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_I386;
#elif defined(__aarch64__) && defined(__AARCH64EL__)
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#elif defined(__arm__) && defined(__ARMEL__)
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_ARM;
#elif defined(__riscv) && __riscv_xlen == 64
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_RISCV64;
#elif defined(__s390x__)
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_S390X;
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_PPC64LE;
#elif defined(__mips__) && defined(__MIPSEL__) && _MIPS_SIM == _ABIO32
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_MIPSEL;
#elif defined(__mips__) && defined(__MIPSEL__) && _MIPS_SIM == _ABI64
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_MIPSEL64;
#elif defined(__powerpc64__) && defined(__BIG_ENDIAN__)
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_PPC64;
#elif defined(__powerpc__) && !defined(__powerpc64__)
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_PPC;
#elif defined(__sparc__) && defined(__arch64__)
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_SPARC64;
#elif defined(__m68k__)
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_M68K;
#elif defined(__mips__) && defined(__MIPSEB__) && _MIPS_SIM == _ABIO32
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_MIPS;
#elif defined(__mips__) && defined(__MIPSEB__) && _MIPS_SIM == _ABI64
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_MIPS64;
#elif defined(__mips__) && defined(__MIPSEB__) && _MIPS_SIM == _ABIN32
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_MIPS64N32;
#elif defined(__mips__) && defined(__MIPSEL__) && _MIPS_SIM == _ABIN32
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_MIPSEL64N32;
#elif defined(__hppa__) && !defined(__LP64__)
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_PARISC;
#elif defined(__alpha__)
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_ALPHA;
#elif defined(__loongarch__) && __loongarch_grlen == 64
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_LOONGARCH64;
#elif defined(__sh__) && defined(__LITTLE_ENDIAN__)
inline constexpr std::uint32_t kArchitecture = AUDIT_ARCH_SHEL;
#else
// A new target names its architecture word here, so that its filter is
// checked against its own call numbers; none runs unconfined by omission.
#error "linux_filter.hpp names no seccomp architecture word for this target"
#endif

// Where the architecture's call numbers start: MIPS numbers each ABI's table
// from its own base (o32 from 4000, n64 from 5000, n32 from 6000), every
// other one from 0.
#ifdef __NR_Linux
inline constexpr std::uint32_t kFirstCall = __NR_Linux;
#else
inline constexpr std::uint32_t kFirstCall = 0;
#endif

// The calls allowed whatever their arguments. After the last flush a run
// under the filter ends the whole process with exit_group; exit stays for the
// C library, should it end a thread of its own.
inline constexpr std::array kAnyArguments{
#ifdef __NR_poll
    __NR_poll,  // sleeping on a descriptor another process left non-blocking
#else
    __NR_ppoll,  // the same, where the kernel has no poll (AArch64, RISC-V)
#endif
    __NR_exit_group,    // the end of the run, every thread with it
    __NR_exit,          // the end of one thread
    __NR_rt_sigreturn,  // the way back from a signal handler, should one run
#ifdef __NR_sigreturn
    __NR_sigreturn,  // the same, for a handler installed without SA_SIGINFO
#endif
    __NR_restart_syscall,  // the kernel restarting a call that a stop cut short
                           // A thread a parent's library started as the run confined itself makes
                           // its own start-up calls and waits after the filter has bound it, at a
                           // moment no one chooses: each touches only the thread, so that a thread
                           // that only starts and waits never ends the run, while any other call
                           // it makes still does.
#ifdef __NR_rseq
    __NR_rseq,  // a new thread registering its restartable sequences (glibc 2.35 on)
#endif
#ifdef __NR_set_robust_list
    __NR_set_robust_list,  // a new thread naming its list of held locks
#endif
    __NR_rt_sigprocmask,  // a thread setting its own signal mask
    __NR_gettid,          // a thread asking its own id (libc++abi's guard of a static does)
#ifdef __NR_nanosleep
    __NR_nanosleep,  // a sleep
#endif
#ifdef __NR_clock_nanosleep  // musl leaves it out of a 32-bit architecture's calls
    __NR_clock_nanosleep,    // the same, on a clock
#endif
#ifdef __NR_clock_nanosleep_time64
    __NR_clock_nanosleep_time64,  // the same with 64-bit times, on a 32-bit architecture
#endif
    __NR_sched_yield,  // giving up the processor for a while
};

// A wait on, or a wake of, a futex of the process's own memory alone
// (FUTEX_PRIVATE_FLAG set in its operation), as a thread's locks and
// condition variables make: a shared one could wake or wait on another
// process.
inline constexpr std::array kPrivateFutex{
    __NR_futex,
#ifdef __NR_futex_time64
    __NR_futex_time64,  // with 64-bit times, on a 32-bit architecture
#endif
};
inline constexpr std::uint32_t kFutexPrivate = FUTEX_PRIVATE_FLAG;

// The two calls allowed on one descriptor each.
inline constexpr std::uint32_t kInput = 0;
inline constexpr std::uint32_t kOutput = 1;

constexpr std::uint32_t highest_allowed_call() noexcept {
  std::uint32_t highest = std::max<std::uint32_t>(__NR_read, __NR_write);
  for (auto const call : kAnyArguments) {
    highest = std::max(highest, static_cast<std::uint32_t>(call));
  }
  for (auto const call : kPrivateFutex) {
    highest = std::max(highest, static_cast<std::uint32_t>(call));
  }
  return highest;
}

#ifdef __X32_SYSCALL_BIT
// x32's calls come in under the x86-64 architecture word, numbered from this
// bit: the check for numbers above the highest allowed refuses them all.
static_assert(highest_allowed_call() < __X32_SYSCALL_BIT);
#endif

// A call outside the list kills the whole process rather than failing with
// EPERM: a program that has gone astray gets no second try at anything, and
// the calls on the list are every call a sound run makes, so no sound run
// ever meets the verdict.
inline constexpr std::uint32_t kRefuse = SECCOMP_RET_KILL_PROCESS;
inline constexpr std::uint32_t kAllow = SECCOMP_RET_ALLOW;

// The descriptor is the first argument; the kernel takes its low 32 bits,
// which a big-endian machine (s390x) keeps in the second word of the slot.
inline constexpr std::uint32_t kDescriptorOffset =
    offsetof(seccomp_data, args) + (std::endian::native == std::endian::big ? 4 : 0);
// A futex's operation is the second, an int as well.
inline constexpr std::uint32_t kOperationOffset = kDescriptorOffset + sizeof(std::uint64_t);

namespace detail {

constexpr sock_filter load(std::uint32_t offset) noexcept {
  return {.code = BPF_LD | BPF_W | BPF_ABS, .jt = 0, .jf = 0, .k = offset};
}

constexpr sock_filter give(std::uint32_t action) noexcept {
  return {.code = BPF_RET | BPF_K, .jt = 0, .jf = 0, .k = action};
}

// A jump forward by the test `code` against `value`, to `if_so` or `if_not`,
// given as instruction indices from the one after `at`.
constexpr sock_filter jump(std::uint16_t code, std::uint32_t value, std::size_t at,
                           std::size_t if_so, std::size_t if_not) noexcept {
  return {.code = static_cast<std::uint16_t>(BPF_JMP | code | BPF_K),
          .jt = static_cast<std::uint8_t>(if_so - at - 1),
          .jf = static_cast<std::uint8_t>(if_not - at - 1),
          .k = value};
}

constexpr sock_filter jump_if_equal(std::uint32_t value, std::size_t at, std::size_t if_equal,
                                    std::size_t if_not) noexcept {
  return jump(BPF_JEQ, value, at, if_equal, if_not);
}

constexpr sock_filter jump_if_set(std::uint32_t bits, std::size_t at, std::size_t if_so,
                                  std::size_t if_not) noexcept {
  return jump(BPF_JSET, bits, at, if_so, if_not);
}

// On to the next instruction where not above.
constexpr sock_filter jump_if_above(std::uint32_t value, std::size_t at,
                                    std::size_t if_so) noexcept {
  return jump(BPF_JGT, value, at, if_so, at + 1);
}

}  // namespace detail

// The architecture check; the call number, refused at once above the highest
// allowed (most are, and the kernel, which tries the filter on every number
// when it is attached, is done with them sooner); one line per call allowed
// whatever its arguments; the futex calls, sent on to the check of their
// operation; read and write, each sent on to the check of its descriptor;
// and the two verdicts at the end, refusal first.
inline constexpr auto kFilter = [] {
  using namespace detail;
  constexpr std::size_t kFutexCheck = 4 + kAnyArguments.size() + kPrivateFutex.size() + 2;
  constexpr std::size_t kReadCheck = kFutexCheck + 2;
  constexpr std::size_t kWriteCheck = kReadCheck + 2;
  constexpr std::size_t kRefusal = kWriteCheck + 2;
  constexpr std::size_t kAllowance = kRefusal + 1;
  std::array<sock_filter, kAllowance + 1> program{};
  std::size_t at = 0;
  auto const emit = [&](sock_filter instruction) {
    program[at] = instruction;
    ++at;
  };
  emit(load(offsetof(seccomp_data, arch)));
  emit(jump_if_equal(kArchitecture, at, at + 1, kRefusal));
  emit(load(offsetof(seccomp_data, nr)));
  emit(jump_if_above(highest_allowed_call(), at, kRefusal));
  for (auto const call : kAnyArguments) {
    emit(jump_if_equal(static_cast<std::uint32_t>(call), at, kAllowance, at + 1));
  }
  for (auto const call : kPrivateFutex) {
    emit(jump_if_equal(static_cast<std::uint32_t>(call), at, kFutexCheck, at + 1));
  }
  emit(jump_if_equal(__NR_read, at, kReadCheck, at + 1));
  emit(jump_if_equal(__NR_write, at, kWriteCheck, kRefusal));
  emit(load(kOperationOffset));
  emit(jump_if_set(kFutexPrivate, at, kAllowance, kRefusal));
  emit(load(kDescriptorOffset));
  emit(jump_if_equal(kInput, at, kAllowance, kRefusal));
  emit(load(kDescriptorOffset));
  emit(jump_if_equal(kOutput, at, kAllowance, kRefusal));
  emit(give(kRefuse));
  emit(give(kAllow));
  return program;
}();

}  // namespace vendrel::platform::linux_filter
