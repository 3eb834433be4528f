// Confinement on Linux. Every descriptor but standard input and output is
// closed, and then the process takes one of two seccomp modes:
//
// - the kernel's strict mode, where both standard streams are blocking: it
//   leaves read, write, exit and sigreturn, checks nothing, and costs a run
//   nothing, since there is no program for the kernel to take in; with only
//   descriptors 0 and 1 left open, read and write can reach nothing else;
// - a filter (linux_filter.hpp), where either stream was left non-blocking
//   by whoever shares it, or where the kernel cannot close the rest: the
//   program keeps poll to sleep on such a descriptor, and the filter checks
//   the descriptor of every read and write itself. Taking in a filter costs
//   the kernel about a tenth of a millisecond, so it is taken only there.
#include <fcntl.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform.hpp"
#include "platform/linux_filter.hpp"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

namespace vendrel::platform {
namespace {

// Every call here goes through syscall(): one symbol for the dynamic loader
// to bind at start-up instead of one per call.
bool succeeds(long result) noexcept { return result == 0; }

// Valgrind makes calls of its own on the program's behalf (mapping memory,
// writing reports to descriptor 2), which either mode would refuse; under
// it, as in a build with a sanitizer or coverage (VENDREL_CONFINE off), the
// process runs unconfined and keeps its descriptors.
bool may_confine() noexcept {
#ifdef RUNNING_ON_VALGRIND
  if (RUNNING_ON_VALGRIND != 0) {
    return false;
  }
#endif
  return VENDREL_CONFINE && linux_filter::kArchitecture != 0;
}

// Whether the kernel takes seccomp at all. qemu's user mode answers ENOSYS
// and refuses both modes, and the descriptors it writes its own errors to
// must then stay open.
bool has_seccomp() noexcept {
  std::uint32_t action = SECCOMP_RET_KILL_PROCESS;
  return succeeds(::syscall(SYS_seccomp, SECCOMP_GET_ACTION_AVAIL, 0, &action));
}

bool is_blocking(int fd) noexcept {
  long const flags = ::syscall(SYS_fcntl, fd, F_GETFL);
  return flags < 0 || (flags & O_NONBLOCK) == 0;
}

bool closes_all_but_the_standard_streams() noexcept {
  return succeeds(::syscall(SYS_close_range, 2U, ~0U, 0U));
}

bool enters_strict_mode() noexcept {
  return succeeds(::syscall(SYS_prctl, PR_SET_SECCOMP, SECCOMP_MODE_STRICT, 0, 0, 0));
}

bool takes_the_filter() noexcept {
  if (!succeeds(::syscall(SYS_prctl, PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0))) {
    return false;
  }
  // The kernel copies the filter and never writes to it.
  sock_fprog const program{static_cast<unsigned short>(linux_filter::kFilter.size()),
                           const_cast<sock_filter*>(linux_filter::kFilter.data())};
  return succeeds(::syscall(SYS_prctl, PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0));
}

// The one fact of the confinement the descriptors need: in strict mode poll
// is gone. Written once, by confine(), before the first read.
constinit bool poll_is_refused = false;

}  // namespace

Confinement confine() noexcept {
  if (!may_confine() || !has_seccomp()) {
    return Confinement::kNone;
  }
  bool const only_the_standard_streams = closes_all_but_the_standard_streams();
  if (only_the_standard_streams && is_blocking(kStandardInput) && is_blocking(kStandardOutput) &&
      enters_strict_mode()) {
    poll_is_refused = true;
    return Confinement::kStrict;
  }
  // Where the kernel refuses (an old one, or a container's policy), the run
  // goes on unconfined: either mode only ever takes powers away, so the
  // output is the same.
  return takes_the_filter() ? Confinement::kFilter : Confinement::kNone;
}

// Strict mode has exit but not exit_group, and the C library's exit would
// run the loader's own work at exit (its tracing, under LD_DEBUG, asks for
// calls neither mode has); all output is passed on by now, so a confined run
// simply ends its thread, the process's only one. An unconfined run returns
// from main as any program does.
int end(Confinement confinement, int status) noexcept {
  if (confinement == Confinement::kNone) {
    return status;
  }
  for (;;) {
    ::syscall(SYS_exit, status);
  }
}

namespace detail {

// In strict mode a descriptor is blocking when the run starts, but another
// process that shares it may make it non-blocking while the run goes on.
// Then there is no poll to sleep in, and the call is simply tried again: the
// one wait that spins, and only in that race.
bool may_sleep_in_poll() noexcept { return !poll_is_refused; }

}  // namespace detail
}  // namespace vendrel::platform
