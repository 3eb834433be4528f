// Confinement on Linux: no new privileges, and a seccomp filter that leaves
// the process the system calls of reading, writing, waiting and ending.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform.hpp"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

namespace vendrel::platform {

// Never defined: reaching it while the filter is assembled at compile time
// stops the build.
void filter_is_misassembled();

namespace {

// The architecture whose call numbers the filter names. A call made through
// any other (a 32-bit call on a 64-bit kernel, say) has numbers of its own,
// so it is refused whatever its number.
#if defined(__x86_64__) && !defined(__ILP32__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_I386;
#elif defined(__aarch64__) && defined(__AARCH64EL__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#elif defined(__arm__) && defined(__ARMEL__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_ARM;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_RISCV64;
#elif defined(__s390x__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_S390X;
#else
// An architecture not listed here runs unconfined rather than under a
// filter whose numbers nobody has checked.
constexpr std::uint32_t kArchitecture = 0;
#endif

// What the program asks of the kernel once the streams are set up, and
// nothing more. After main returns, the C library calls exit_group and
// nothing else (strace shows it, dynamic and static builds alike).
constexpr std::array kAllowedCalls{
    __NR_read,   // standard input
    __NR_write,  // standard output
#ifdef __NR_poll
    __NR_poll,  // sleeping on a descriptor another process left non-blocking
#else
    __NR_ppoll,  // the same, where the kernel has no poll (AArch64, RISC-V)
#endif
    __NR_exit_group,       // the end of the run
    __NR_exit,             // the same, for the one thread
    __NR_rt_sigreturn,     // the way back from a signal handler, should one run
    __NR_restart_syscall,  // the kernel restarting a call that a stop cut short
};

constexpr sock_filter load(std::uint32_t offset) noexcept {
  return {BPF_LD | BPF_W | BPF_ABS, 0, 0, offset};
}

constexpr sock_filter give(std::uint32_t action) noexcept {
  return {BPF_RET | BPF_K, 0, 0, action};
}

// A jump forward by `if_equal` or `if_not` instructions.
constexpr sock_filter jump_if_equal(std::uint32_t value, std::size_t if_equal,
                                    std::size_t if_not) noexcept {
  return {BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint8_t>(if_equal),
          static_cast<std::uint8_t>(if_not), value};
}

constexpr sock_filter jump_if_above(std::uint32_t value, std::size_t if_so) noexcept {
  return {BPF_JMP | BPF_JGT | BPF_K, static_cast<std::uint8_t>(if_so), 0, value};
}

constexpr std::uint32_t highest_allowed_call() noexcept {
  std::uint32_t highest = 0;
  for (auto const call : kAllowedCalls) {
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
constexpr std::uint32_t kRefuse = SECCOMP_RET_KILL_PROCESS;

// The architecture check, the call number, which is refused at once when it
// is above the highest allowed (most are, and the kernel, which tries the
// filter on every number when it is attached, is done with them sooner), one
// line per allowed call, and the two verdicts at the end, refusal first.
constexpr auto kFilter = [] {
  std::array<sock_filter, 4 + kAllowedCalls.size() + 2> program{};
  std::size_t const refuse = program.size() - 2;
  std::size_t const allow = program.size() - 1;
  std::size_t at = 0;
  program[at] = load(offsetof(seccomp_data, arch));
  ++at;
  program[at] = jump_if_equal(kArchitecture, 0, refuse - at - 1);
  ++at;
  program[at] = load(offsetof(seccomp_data, nr));
  ++at;
  program[at] = jump_if_above(highest_allowed_call(), refuse - at - 1);
  ++at;
  for (auto const call : kAllowedCalls) {
    program[at] = jump_if_equal(static_cast<std::uint32_t>(call), allow - at - 1, 0);
    ++at;
  }
  if (at != refuse) {
    filter_is_misassembled();
  }
  program[refuse] = give(kRefuse);
  program[allow] = give(SECCOMP_RET_ALLOW);
  return program;
}();

// Valgrind and the sanitizers' runtimes make calls of their own on the
// program's behalf (mapping memory, writing reports, reading symbols), which
// the filter would take for the program's and kill; under them the process
// runs unconfined.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool under_instrumentation() noexcept {
#ifdef RUNNING_ON_VALGRIND
  return kSanitized || RUNNING_ON_VALGRIND != 0;
#else
  return kSanitized;
#endif
}

}  // namespace

// Where the kernel refuses either step (qemu's user mode refuses the filter,
// and so may an old kernel or a container), the run goes on unconfined: the
// filter only ever takes powers away, so the output is the same either way.
void confine() noexcept {
  if (kArchitecture == 0 || under_instrumentation()) {
    return;
  }
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    return;
  }
  // The kernel copies the filter and never writes to it.
  sock_fprog const program{static_cast<unsigned short>(kFilter.size()),
                           const_cast<sock_filter*>(kFilter.data())};
  static_cast<void>(::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0));
}

}  // namespace vendrel::platform
