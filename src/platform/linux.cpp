// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// Confinement on Linux. Every descriptor but standard input and output is
// closed, and then the process takes one of two seccomp modes:
//
// - the kernel's strict mode, where nothing can change under it: it leaves
//   read, write, exit and sigreturn, checks nothing, and costs a run no more
//   than its one call, since there is no program for the kernel to take in.
//   So it is taken only where read and write can reach nothing but what they
//   should, and no thread can outlive the run: may_take_strict_mode() asks
//   each question, with its reason;
// - a filter (linux_filter.hpp) everywhere else: the program keeps poll to
//   sleep on a descriptor that is or becomes non-blocking, and the filter
//   checks the descriptor of every read and write itself. Taking in a filter
//   costs the kernel about a tenth of a millisecond, so it is taken only
//   there.
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <linux/magic.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/auxv.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform.hpp"
#include "platform/linux_filter.hpp"
#include "platform/linux_limit.hpp"
#include "platform/posix_signals.hpp"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

#if VENDREL_PROTECT_RELRO
// The program's own ELF header, where the linker put it: the start of its
// first loaded segment. The name is the linker's.
extern "C" ElfW(Ehdr) const __ehdr_start;  // NOLINT(bugprone-reserved-identifier)
#endif

namespace vendrel::platform {
namespace {

// Every call here goes through syscall(): one symbol for the dynamic loader
// to bind at start-up instead of one per call. (dl_iterate_phdr, which reads
// the loader's own list, is the one exception.)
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
  return VENDREL_CONFINE;
}

// Whether the kernel has seccomp, as far as the process can tell: asked
// first in the one cheap call Linux 4.14 on answers (which action it knows);
// where that is refused (an older kernel, or a parent's policy), by asking
// it to take a filter from a null program, which a kernel that has filters
// faults reading (EFAULT), whatever no_new_privs says: through seccomp()
// (Linux 3.17 on), then through prctl (3.5 on), so that a parent refusing
// one way is not taken for a kernel without filters; last, whether a kernel
// that has strict mode alone (sparc's) tells the process's mode. A kernel
// without seccomp answers each with ENOSYS or EINVAL, as qemu's user mode
// does; a parent's policy may answer anything, those two as well, so no
// answer tells the two apart. Either way neither mode can be had, and none
// is asked for.
bool has_seccomp() noexcept {
  // Whether an answer shows seccomp there: success, or the error given.
  auto const shows_it = [](long result, int error_of_presence) {
    return result >= 0 || errno == error_of_presence;
  };
  std::uint32_t action = SECCOMP_RET_KILL_PROCESS;
  return shows_it(::syscall(SYS_seccomp, SECCOMP_GET_ACTION_AVAIL, 0, &action), 0) ||
         shows_it(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, nullptr), EFAULT) ||
         shows_it(::syscall(SYS_prctl, PR_SET_SECCOMP, SECCOMP_MODE_FILTER, nullptr, 0, 0),
                  EFAULT) ||
         shows_it(::syscall(SYS_prctl, PR_GET_SECCOMP, 0, 0, 0, 0), 0);
}

// Whether a standard stream can be left to strict mode, which checks no
// descriptor and has no poll: open for its one direction only (a standard
// output opened read-write would let the reader read the output file back),
// and blocking. A closed stream has nothing to reach or change.
bool suits_strict_mode(int fd) noexcept {
  long const flags = ::syscall(SYS_fcntl, fd, F_GETFL);
  if (flags < 0) {
    // Only a descriptor that is not open is closed; any other failure (a
    // tracer's, a parent's policy) tells nothing of what it could reach.
    return errno == EBADF;
  }
  long const direction = fd == kStandardInput ? O_RDONLY : O_WRONLY;
  return (flags & O_ACCMODE) == direction && (flags & O_NONBLOCK) == 0;
}

// Whether two names are the same, without the C library's string calls,
// each one more symbol for the loader to bind on every run.
constexpr bool same_name(char const* one, char const* other) noexcept {
  for (; *one != '\0' && *one == *other; ++one, ++other) {
  }
  return *one == *other;
}

// An address the loader gives as a number.
template <class T>
T const* at_address(ElfW(Addr) address) noexcept {
  return reinterpret_cast<T const*>(address);  // NOLINT(performance-no-int-to-ptr)
}

// The dynamic section the loader uses: the last an object's headers give
// (the loader reads no other, so no other need even be mapped).
ElfW(Dyn) const* dynamic_section(dl_phdr_info const& object) noexcept {
  ElfW(Dyn) const* dynamic = nullptr;
  for (std::size_t i = 0; i < object.dlpi_phnum; ++i) {
    if (object.dlpi_phdr[i].p_type == PT_DYNAMIC) {
      dynamic = at_address<ElfW(Dyn)>(object.dlpi_addr + object.dlpi_phdr[i].p_vaddr);
    }
  }
  return dynamic;
}

// Where the names an object gives are, in memory: the loader has made the
// address absolute where it could write the dynamic section, and left it
// relative to the object's base where it could not (MIPS, RISC-V, the
// vDSO).
char const* string_table(ElfW(Dyn) const* dynamic, ElfW(Addr) base) noexcept {
  for (; dynamic->d_tag != DT_NULL; ++dynamic) {
    if (dynamic->d_tag == DT_STRTAB) {
      ElfW(Addr) const address = dynamic->d_un.d_ptr;
      return at_address<char>(address < base ? base + address : address);
    }
  }
  return nullptr;
}

// The loaded objects as the loader lists them, in room of their own: each
// by the name it gives itself (DT_SONAME; none, for one that gives none),
// the program first, and every name any object needs, each with the place
// in that list of the object that needs it.
struct LoadedObjects {
  struct Needed {
    char const* name;
    std::size_t by;
  };
  // The program, the C library, its loader and thirteen more.
  static constexpr std::size_t kRoom = 16;
  std::array<char const*, kRoom> names;
  std::array<Needed, 2 * kRoom> needed;
  std::size_t count = 0;
  std::size_t needed_count = 0;
  std::size_t listed = 0;
  // How many objects the loader has loaded in every namespace, an audit
  // library's own among them, which it does not list here.
  unsigned long long loaded = 0;
  // The kernel's vDSO, which no file holds, which needs nothing and which
  // is needed by none: told by where its headers are, as the kernel gives
  // them (a library found through an empty folder of a search path is named
  // without a slash, as the vDSO is). getauxval costs a run one more symbol
  // for the loader to bind, some thousand instructions.
  ElfW(Addr) vdso_headers = 0;
  bool overflowed = false;
};

int note_loaded_object(dl_phdr_info* object, std::size_t size, void* data) noexcept {
  auto& loaded = *static_cast<LoadedObjects*>(data);
  ++loaded.listed;
  // A loader too old to count what it loaded tells too little.
  if (size < offsetof(dl_phdr_info, dlpi_subs)) {
    loaded.overflowed = true;
    return 1;
  }
  loaded.loaded = object->dlpi_adds;
  if (reinterpret_cast<ElfW(Addr)>(object->dlpi_phdr) == loaded.vdso_headers) {
    return 0;
  }
  if (loaded.count == loaded.names.size()) {
    loaded.overflowed = true;
    return 1;
  }
  std::size_t const place = loaded.count++;
  ElfW(Dyn) const* const dynamic = dynamic_section(*object);
  char const* const strings =
      dynamic == nullptr ? nullptr : string_table(dynamic, object->dlpi_addr);
  loaded.names[place] = nullptr;
  for (auto const* entry = dynamic; strings != nullptr && entry->d_tag != DT_NULL; ++entry) {
    if (entry->d_tag == DT_SONAME) {
      loaded.names[place] = strings + entry->d_un.d_val;
    } else if (entry->d_tag == DT_NEEDED) {
      if (loaded.needed_count == loaded.needed.size()) {
        loaded.overflowed = true;
        return 1;
      }
      loaded.needed[loaded.needed_count++] = {.name = strings + entry->d_un.d_val, .by = place};
    }
  }
  return 0;
}

// Marks reached each object not reached yet that gives the name; how many
// it marked.
std::size_t reaches_the_named(LoadedObjects const& loaded, std::span<bool> reached,
                              char const* name) noexcept {
  std::size_t marked = 0;
  for (std::size_t place = 0; place < loaded.count; ++place) {
    if (!reached[place] && loaded.names[place] != nullptr && same_name(loaded.names[place], name)) {
      reached[place] = true;
      ++marked;
    }
  }
  return marked;
}

// Whether every object is reached from the program (listed first) through
// what it needs, by name, and what those need: each pass reaches the
// objects that a reached one needs, until one reaches none. A preload is
// reached by none, nor two that need each other, nor one that a library it
// needs names back; and no name the object gives itself, nor its file's
// (a preload may be called libc.so.6), is taken for a need it is not.
bool reaches_every_object(LoadedObjects const& loaded) noexcept {
  std::array<bool, LoadedObjects::kRoom> reached{};
  reached[0] = true;
  std::size_t count = 1;
  for (std::size_t before = 0; before != count;) {
    before = count;
    for (auto const& need : std::span{loaded.needed}.first(loaded.needed_count)) {
      if (reached[need.by]) {
        count += reaches_the_named(loaded, reached, need.name);
      }
    }
  }
  return count == loaded.count;
}

// Whether no two objects give the same name: a preload that gives itself
// the name of a library the program needs, and the loader has loaded
// already (its own), would be reached by that name beside it.
bool gives_each_name_once(LoadedObjects const& loaded) noexcept {
  for (std::size_t one = 0; one < loaded.count; ++one) {
    char const* const name = loaded.names[one];
    for (std::size_t other = one + 1; name != nullptr && other < loaded.count; ++other) {
      if (loaded.names[other] != nullptr && same_name(name, loaded.names[other])) {
        return false;
      }
    }
  }
  return true;
}

// Whether the process holds nothing but the program's own code: the
// program, the libraries it needs and those they need (the C library and
// its loader among them), and the vDSO. A library the parent preloaded
// (LD_PRELOAD, ld.so.preload, ld.so --preload) is reached from the program
// by none of these, and its code may run at any moment, in a signal handler
// for one, and start a thread after the run has made sure it has one;
// strict mode would bind the run's thread alone, and the filter binds them
// all. An audit library (LD_AUDIT) lies in a namespace of the loader's own,
// which the list leaves out: the loader's count of all it loaded tells it.
// The loader's list is read where it lies, with no system call. A static
// program loads nothing else.
bool loads_only_its_own_code() noexcept {
  if (VENDREL_STATIC_PROGRAM) {
    return true;
  }
  LoadedObjects loaded;
  if (ElfW(Addr) const vdso = ::getauxval(AT_SYSINFO_EHDR); vdso != 0) {
    loaded.vdso_headers = vdso + at_address<ElfW(Ehdr)>(vdso)->e_phoff;
  }
  ::dl_iterate_phdr(note_loaded_object, &loaded);
  return !loaded.overflowed && loaded.loaded == loaded.listed && loaded.count > 0 &&
         reaches_every_object(loaded) && gives_each_name_once(loaded);
}

// A library preloaded by the parent may have started a thread, which strict
// mode could not end with the run, or a task of another process that shares
// its memory (clone with CLONE_VM), which neither mode binds. The kernel
// tells in one cheap call: asked to stop sharing its memory, a process whose
// memory no other task shares has nothing to do and succeeds, and one with
// a thread or such a task is refused. (/proc/self/task costs the
// kernel tens of microseconds to look up; glibc's __libc_single_threaded is
// a symbol of a newer version that the loader would bind on every run.)
// A static program loads no library, so nothing but its own code, which
// starts none, could have started one: there the call is saved.
bool is_single_threaded() noexcept {
  return VENDREL_STATIC_PROGRAM || succeeds(::syscall(SYS_unshare, CLONE_VM));
}

// Whether the file system of an open folder is the kernel's procfs. The C
// library's struct statfs is as large as the kernel's own for this call, or
// larger (the 64-bit one of a 32-bit architecture), and begins with the file
// system's type as wide as the kernel's. Where a 32-bit architecture's
// answer would not fit, the call fails (EOVERFLOW): procfs, whose counts are
// all 0, always fits.
bool is_procfs(long folder) noexcept {
  struct statfs about;
  return succeeds(::syscall(SYS_fstatfs, folder, &about)) && about.f_type == PROC_SUPER_MAGIC;
}

// The run's descriptor table made its own first, where another task shares
// it (clone with CLONE_FILES): that task keeps its copy, out of the run's
// reach. A table no other task shares is not copied.
bool closes_every_descriptor_from_2() noexcept {
  constexpr unsigned kUnshare = 1U << 1U;  // CLOSE_RANGE_UNSHARE, Linux 5.9 on, as close_range
  return succeeds(::syscall(SYS_close_range, 2U, ~0U, kUnshare));
}

// Where the kernel refuses close_range (before 5.9, or by a container's
// policy), the open descriptors are listed in /proc and closed one by one.
// Descriptor 2 is closed first, so that a table full up to its limit still
// has room for the listing's own descriptor, which is closed last, so that
// the listing goes on to the end. The table is made the run's own first:
// where it cannot be, another task that shares it may open a descriptor
// the listing has passed, so what it lists is closed and nothing is proven.
bool closes_each_listed_descriptor_from_2() noexcept {
  bool const own_table = succeeds(::syscall(SYS_unshare, CLONE_FILES));
  ::syscall(SYS_close, 2);
  long const folder =
      ::syscall(SYS_openat, AT_FDCWD, "/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    return false;
  }
  // A parent's own mount namespace may put anything at /proc: a listing
  // proves what is open only where the kernel itself makes it.
  if (!is_procfs(folder)) {
    ::syscall(SYS_close, folder);
    return false;
  }
  // Each entry: an inode and an offset of 8 bytes, its length in 2, its type
  // in 1, then its name, ended by a zero byte.
  constexpr std::size_t kLengthAt = 16;
  constexpr std::size_t kNameAt = 19;
  alignas(8) std::array<char, 1024> entries;
  bool listed = true;
  for (;;) {
    long const filled = ::syscall(SYS_getdents64, folder, entries.data(), entries.size());
    if (filled <= 0) {
      listed = filled == 0;
      break;
    }
    for (std::size_t at = 0; at < static_cast<std::size_t>(filled);) {
      std::uint16_t length = 0;
      std::memcpy(&length, &entries[at + kLengthAt], sizeof length);
      long fd = 0;
      for (char const* digit = &entries[at + kNameAt]; *digit >= '0' && *digit <= '9'; ++digit) {
        fd = fd * 10 + (*digit - '0');
      }
      // "." and ".." read as 0 and are skipped with the standard streams.
      if (fd > kStandardOutput && fd != folder) {
        ::syscall(SYS_close, fd);
      }
      at += length;
    }
  }
  ::syscall(SYS_close, folder);
  return listed && own_table;
}

// The soft limit on descriptors, however the kernel and the parent let it be
// read: prlimit64, else getrlimit where the architecture has it, else the
// kernel's default ceiling on any process's descriptors (fs.nr_open).
std::uint64_t descriptor_limit() noexcept {
  constexpr std::uint64_t kDefaultCeiling = 1U << 20U;
  // Process 0 is the caller: not its PID namespace's init (1), whose limit
  // may be lower.
  linux_limit::Limit64 limit{};
  if (succeeds(::syscall(SYS_prlimit64, 0, RLIMIT_NOFILE, nullptr, &limit))) {
    return limit.soft;
  }
#ifdef SYS_getrlimit
  linux_limit::OldLimit old_limit{};
  if (succeeds(::syscall(SYS_getrlimit, RLIMIT_NOFILE, old_limit.data()))) {
    return old_limit[0];
  }
#endif
  return kDefaultCeiling;
}

// Where /proc cannot be listed either (a container without it), every
// number below the soft limit on descriptors is closed. At a limit of
// 1,048,576 that is a fifth of a second of calls (0.21 s measured on
// x86-64, with no filter in the way), paid only there. A
// parent may have lowered the limit after opening a descriptor above it,
// which stays open: so this is never taken as proof that only the standard
// streams are left, and the run takes the filter, which checks them.
void closes_every_numbered_descriptor_from_3() noexcept {
  // The kernel holds the limit below its own ceiling of descriptors, far
  // inside an int.
  long const end = static_cast<long>(std::min<std::uint64_t>(descriptor_limit(), INT_MAX));
  for (long fd = 3; fd < end; ++fd) {
    ::syscall(SYS_close, fd);
  }
}

// Closes every descriptor but the standard streams; whether that is proven,
// so that only they are left.
bool closes_every_descriptor_but_the_standard_streams() noexcept {
  if (closes_every_descriptor_from_2() || closes_each_listed_descriptor_from_2()) {
    return true;
  }
  closes_every_numbered_descriptor_from_3();
  return false;
}

// The decision: whether strict mode, which checks no descriptor, has no poll
// to sleep in and no exit_group to end another thread, may be taken here.
// Each question changes nothing.
bool may_take_strict_mode(bool only_the_standard_streams, bool output_is_terminal) noexcept {
  // Its read and write reach any descriptor: none may be open but 0 and 1.
  return only_the_standard_streams &&
         // Each stream open for its one direction only (an output opened
         // read-write would let the reader read the output file back), and
         // blocking, since the run could not sleep on one that is not.
         suits_strict_mode(kStandardInput) && suits_strict_mode(kStandardOutput) &&
         // Neither a terminal, whose flags any job of its session may change.
         !is_terminal(kStandardInput) && !output_is_terminal &&
         // No code but the program's own, which could start a thread later.
         loads_only_its_own_code() &&
         // One thread, and no other task that shares the run's memory.
         is_single_threaded();
}

bool enters_strict_mode() noexcept {
  return succeeds(::syscall(SYS_prctl, PR_SET_SECCOMP, SECCOMP_MODE_STRICT, 0, 0, 0));
}

// The filter binds every thread of the process, a parent's library's among
// them, through seccomp() (Linux 3.17 on). Where that call is missing or the
// kernel cannot bind them all, prctl binds the calling thread alone. The
// kernel takes a filter from a process that can gain no privileges, or from
// one that holds CAP_SYS_ADMIN: so a parent refusing the call that sets
// no_new_privs (set already, or root's) leaves the kernel to decide.
bool takes_the_filter() noexcept {
  ::syscall(SYS_prctl, PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  // The kernel copies the filter and never writes to it.
  sock_fprog const program{.len = static_cast<unsigned short>(linux_filter::kFilter.size()),
                           .filter = const_cast<sock_filter*>(linux_filter::kFilter.data())};
  return succeeds(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC,
                            &program)) ||
         succeeds(::syscall(SYS_prctl, PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0));
}

// musl's static start-up relocates the program but leaves the data it
// relocated (the GOT, the init and fini arrays) writable, where the dynamic
// loader and glibc's static start-up make it read-only. The same is done
// here, before any input is read.
void protect_relocated_data() noexcept {
#if VENDREL_PROTECT_RELRO
  auto const* const image = reinterpret_cast<char const*>(&__ehdr_start);
  auto const* const headers = reinterpret_cast<ElfW(Phdr) const*>(image + __ehdr_start.e_phoff);
  std::uintptr_t const page = ::getauxval(AT_PAGESZ);
  // A position-independent image is linked at 0: its addresses are offsets
  // from where it was loaded.
  auto const base = reinterpret_cast<std::uintptr_t>(image);
  for (std::size_t i = 0; i < __ehdr_start.e_phnum; ++i) {
    if (headers[i].p_type == PT_GNU_RELRO) {
      std::uintptr_t const start = (base + headers[i].p_vaddr) & ~(page - 1);
      std::uintptr_t const end = (base + headers[i].p_vaddr + headers[i].p_memsz) & ~(page - 1);
      if (end > start) {
        ::syscall(SYS_mprotect, start, end - start, PROT_READ);
      }
    }
  }
#endif
}

// The one fact of the confinement the descriptors need: in strict mode poll
// is gone. Written once, by confine(), before the first read.
constinit bool poll_is_refused = false;

}  // namespace

void set_up_standard_streams() noexcept { posix_signals::ignore_those_of_failed_writes(); }

// The question musl's isatty asks, the terminal's window size, through
// syscall(), which the program binds already: isatty would be one more
// symbol for the loader to bind on every run. (glibc's asks for the
// terminal's settings, whose request number some architectures, powerpc
// among them, make from a layout of their own; a window size is four
// shorts everywhere.)
bool is_terminal(int fd) noexcept {
  winsize size{};
  return succeeds(::syscall(SYS_ioctl, fd, TIOCGWINSZ, &size));
}

Confinement confine(bool output_is_terminal) noexcept {
  protect_relocated_data();
  if (!may_confine()) {
    return Confinement::kNone;
  }
  // Closing needs no seccomp, and no answer of seccomp's tells a kernel
  // without it from a parent's policy: the descriptors are closed first,
  // whatever it answers, and where it shows no seccomp the run goes on with
  // its standard streams alone.
  bool const only_the_standard_streams = closes_every_descriptor_but_the_standard_streams();
  if (!has_seccomp()) {
    return Confinement::kNone;
  }
  if (may_take_strict_mode(only_the_standard_streams, output_is_terminal) && enters_strict_mode()) {
    poll_is_refused = true;
    return Confinement::kStrict;
  }
  // Where the kernel refuses (an old one, or a container's policy), the run
  // goes on unconfined: either mode only ever takes powers away, so the
  // output is the same.
  return takes_the_filter() ? Confinement::kFilter : Confinement::kNone;
}

// All output is passed on by now. The C library's exit would run the
// loader's own work at exit (its tracing, under LD_DEBUG, asks for calls
// neither mode has), so a confined run ends with the kernel's call: in strict
// mode, which has exit but not exit_group, by ending its one thread; under
// the filter by ending the whole process, so that no thread a parent's
// library started outlives the verdict. An unconfined run returns from main
// as any program does.
int end(Confinement confinement, int status) noexcept {
  if (confinement == Confinement::kNone) {
    return status;
  }
  long const call = confinement == Confinement::kStrict ? SYS_exit : SYS_exit_group;
  for (;;) {
    ::syscall(call, status);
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
