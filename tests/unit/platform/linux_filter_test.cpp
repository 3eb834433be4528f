// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// The filter, run without a kernel: a small interpreter of classic BPF takes
// it through every call number of every architecture word, with descriptors
// 0, 1 and others, and it must allow exactly what a confined run needs, in
// this architecture's own numbering. Compiled for every Linux target, so
// that each target's own filter is proven, under qemu too, where no kernel
// would ever run it.
#include "platform/linux_filter.hpp"

#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/futex.h>
#include <linux/seccomp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <csignal>
#include <cstdint>
#include <span>

namespace vendrel::platform::linux_filter {
namespace {

struct Call {
  std::uint32_t architecture;
  std::uint32_t number;
  std::uint64_t descriptor;     // the first argument, all 64 bits of it
  std::uint64_t operation = 0;  // the second, a futex's operation
};

// The 32-bit word at `offset` in the call's seccomp_data, laid out as the
// kernel lays it out on this machine (arguments in native byte order).
constexpr std::uint32_t word_at(Call const& call, std::uint32_t offset) {
  if (offset == offsetof(seccomp_data, nr)) {
    return call.number;
  }
  if (offset == offsetof(seccomp_data, arch)) {
    return call.architecture;
  }
  bool const little = std::endian::native == std::endian::little;
  for (std::uint32_t const at : {0U, 1U}) {
    std::uint64_t const argument = at == 0 ? call.descriptor : call.operation;
    auto const low = static_cast<std::uint32_t>(argument);
    auto const high = static_cast<std::uint32_t>(argument >> 32);
    std::uint32_t const start = offsetof(seccomp_data, args) + at * 8;
    if (offset == start) {
      return little ? low : high;
    }
    if (offset == start + 4) {
      return little ? high : low;
    }
  }
  return 0;  // the instruction pointer and the other arguments
}

inline constexpr std::uint32_t kMisassembled = 0xdead;

// What the program gives for the call; kMisassembled for an instruction
// this interpreter does not know, a jump out of the program, or a run off
// its end.
constexpr std::uint32_t verdict(std::span<sock_filter const> program, Call const& call) {
  std::uint32_t accumulator = 0;
  for (std::size_t at = 0; at < program.size(); ++at) {
    sock_filter const& instruction = program[at];
    switch (instruction.code) {
      case BPF_LD | BPF_W | BPF_ABS:
        accumulator = word_at(call, instruction.k);
        break;
      case BPF_JMP | BPF_JEQ | BPF_K:
        at += accumulator == instruction.k ? instruction.jt : instruction.jf;
        break;
      case BPF_JMP | BPF_JGT | BPF_K:
        at += accumulator > instruction.k ? instruction.jt : instruction.jf;
        break;
      case BPF_JMP | BPF_JSET | BPF_K:
        at += (accumulator & instruction.k) != 0 ? instruction.jt : instruction.jf;
        break;
      case BPF_RET | BPF_K:
        return instruction.k;
      default:
        return kMisassembled;
    }
  }
  return kMisassembled;
}

// What a confined run may ask, and a thread that only starts and waits,
// written out apart from the filter's own list.
constexpr bool allowed(Call const& call) {
  if (call.architecture != kArchitecture) {
    return false;
  }
  auto const fd = static_cast<std::uint32_t>(call.descriptor);
  auto const operation = static_cast<std::uint32_t>(call.operation);
  switch (call.number) {
    case __NR_read:
      return fd == 0;
    case __NR_write:
      return fd == 1;
    case __NR_futex:
#ifdef __NR_futex_time64
    case __NR_futex_time64:
#endif
      return (operation & FUTEX_PRIVATE_FLAG) != 0;
#ifdef __NR_rseq
    case __NR_rseq:
#endif
#ifdef __NR_set_robust_list
    case __NR_set_robust_list:
#endif
    case __NR_rt_sigprocmask:
    case __NR_gettid:
#ifdef __NR_nanosleep
    case __NR_nanosleep:
#endif
    case __NR_clock_nanosleep:
#ifdef __NR_clock_nanosleep_time64
    case __NR_clock_nanosleep_time64:
#endif
    case __NR_sched_yield:
#ifdef __NR_poll
    case __NR_poll:
#else
    case __NR_ppoll:
#endif
    case __NR_exit:
    case __NR_exit_group:
    case __NR_rt_sigreturn:
#ifdef __NR_sigreturn
    case __NR_sigreturn:
#endif
    case __NR_restart_syscall:
      return true;
    default:
      return false;
  }
}

constexpr std::uint32_t expected(Call const& call) { return allowed(call) ? kAllow : kRefuse; }

inline constexpr std::array<std::uint32_t, 57> kArchitectures{
    AUDIT_ARCH_AARCH64,
    AUDIT_ARCH_ALPHA,
    AUDIT_ARCH_ARCOMPACT,
    AUDIT_ARCH_ARCOMPACTBE,
    AUDIT_ARCH_ARCV2,
    AUDIT_ARCH_ARCV2BE,
    AUDIT_ARCH_ARM,
    AUDIT_ARCH_ARMEB,
    AUDIT_ARCH_C6X,
    AUDIT_ARCH_C6XBE,
    AUDIT_ARCH_CRIS,
    AUDIT_ARCH_CSKY,
    AUDIT_ARCH_FRV,
    AUDIT_ARCH_H8300,
    AUDIT_ARCH_HEXAGON,
    AUDIT_ARCH_I386,
    AUDIT_ARCH_IA64,
    AUDIT_ARCH_M32R,
    AUDIT_ARCH_M68K,
    AUDIT_ARCH_MICROBLAZE,
    AUDIT_ARCH_MIPS,
    AUDIT_ARCH_MIPSEL,
    AUDIT_ARCH_MIPS64,
    AUDIT_ARCH_MIPS64N32,
    AUDIT_ARCH_MIPSEL64,
    AUDIT_ARCH_MIPSEL64N32,
    AUDIT_ARCH_NDS32,
    AUDIT_ARCH_NDS32BE,
    AUDIT_ARCH_NIOS2,
    AUDIT_ARCH_OPENRISC,
    AUDIT_ARCH_PARISC,
    AUDIT_ARCH_PARISC64,
    AUDIT_ARCH_PPC,
    AUDIT_ARCH_PPC64,
    AUDIT_ARCH_PPC64LE,
    AUDIT_ARCH_RISCV32,
    AUDIT_ARCH_RISCV64,
    AUDIT_ARCH_S390,
    AUDIT_ARCH_S390X,
    AUDIT_ARCH_SH,
    AUDIT_ARCH_SHEL,
    AUDIT_ARCH_SH64,
    AUDIT_ARCH_SHEL64,
    AUDIT_ARCH_SPARC,
    AUDIT_ARCH_SPARC64,
    AUDIT_ARCH_TILEGX,
    AUDIT_ARCH_TILEGX32,
    AUDIT_ARCH_TILEPRO,
    AUDIT_ARCH_UNICORE,
    AUDIT_ARCH_X86_64,
    AUDIT_ARCH_XTENSA,
    AUDIT_ARCH_LOONGARCH32,
    AUDIT_ARCH_LOONGARCH64,
    0,
    0xffffffff,
    std::uint32_t{0x40000000},
    kArchitecture ^ 1,
};

// Descriptors 0 and 1, others, and the same with bits set above the 32 the
// kernel takes (which change nothing) or in the low word's top.
inline constexpr std::array<std::uint64_t, 8> kDescriptors{
    0, 1, 2, 3, 0x100000000, 0x100000001, 0xffffffff, 0x80000001,
};

// Futex operations: shared ones (a wait, a wake, every bit but the private
// one) and private ones, and the same with bits set above the 32 the kernel
// takes.
inline constexpr std::array<std::uint64_t, 8> kOperations{
    FUTEX_WAIT,
    FUTEX_WAKE,
    0xffffffff & ~std::uint64_t{FUTEX_PRIVATE_FLAG},
    std::uint64_t{FUTEX_PRIVATE_FLAG} << 32,
    FUTEX_WAIT_PRIVATE,
    FUTEX_WAKE_PRIVATE,
    FUTEX_WAIT_BITSET_PRIVATE | FUTEX_CLOCK_REALTIME,
    0x100000000 | FUTEX_WAKE_PRIVATE,
};

// The sweep: every number from 0 to 4095 past where this architecture's
// table starts (o32's 4000, n64's 5000, everyone else's 0), so that it meets
// every call the filter names and as many again that it must refuse.
inline constexpr std::uint32_t kHighestNumber = kFirstCall + 4095;

// Every number of the table from its start to just past the highest allowed
// on the filter's own architecture, with descriptors 0, 1 and 2, and the
// numbers just below the table and the last one, at compile time: a build
// whose filter is wrong does not get as far as its tests. (Starting where
// the table starts keeps the evaluation within clang's default step limit on
// MIPS too; the sweep of every number of every architecture below is too
// long for any compiler's constant evaluation.)
constexpr bool admits_exactly_the_allowed_calls_here() {
  auto const agrees = [](std::uint32_t number) {
    for (std::uint64_t const descriptor : {0U, 1U, 2U}) {
      Call const call{kArchitecture, number, descriptor};
      if (verdict(kFilter, call) != expected(call)) {
        return false;
      }
    }
    return true;
  };
  for (std::uint32_t number = kFirstCall; number <= highest_allowed_call() + 1; ++number) {
    if (!agrees(number)) {
      return false;
    }
  }
  return agrees(0) && agrees(kFirstCall == 0 ? 0 : kFirstCall - 1) && agrees(kHighestNumber);
}
static_assert(admits_exactly_the_allowed_calls_here());

TEST(LinuxFilter, AllowsExactlyWhatAConfinedRunNeedsOnEveryArchitectureWord) {
  int wrong = 0;
  for (std::uint32_t const architecture : kArchitectures) {
    for (std::uint32_t number = 0; number <= kHighestNumber; ++number) {
      for (std::uint64_t const descriptor : kDescriptors) {
        // A shared futex's operation and a private one's, with each.
        for (std::uint64_t const operation : {kOperations[0], kOperations[4]}) {
          Call const call{architecture, number, descriptor, operation};
          std::uint32_t const given = verdict(kFilter, call);
          if (given != expected(call) && ++wrong <= 10) {
            ADD_FAILURE() << "architecture " << std::hex << architecture << std::dec << ", call "
                          << number << ", descriptor " << descriptor << ", operation " << operation
                          << ": gives " << std::hex << given << ", expected " << expected(call);
          }
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

#ifdef __X32_SYSCALL_BIT
// x32's calls come in under x86-64's architecture word, their numbers
// marked by a bit of their own: none may pass, whatever the number below it.
TEST(LinuxFilter, RefusesEveryX32Call) {
  for (std::uint32_t number = 0; number <= kHighestNumber; ++number) {
    for (std::uint64_t const descriptor : kDescriptors) {
      Call const call{AUDIT_ARCH_X86_64, __X32_SYSCALL_BIT | number, descriptor};
      ASSERT_EQ(verdict(kFilter, call), kRefuse) << number << ", descriptor " << descriptor;
    }
  }
}
#endif

// The architecture word of the machine this test program was built for, read
// from its own ELF header, which the filter's header does not decide: the
// machine, with the 64-bit and little-endian bits the kernel's audit words
// add (linux/audit.h's recipe for every word), the 64-bit bit taken from the
// calling convention where the class does not say it: MIPS n32 is an
// ELFCLASS32 file marked EF_MIPS_ABI2 in e_flags, whose calls the kernel
// names as 64-bit with n32's convention bit, and x32 an ELFCLASS32 x86-64
// file, whose calls come in under x86-64's word. A wrong word would pass
// every sweep above, which takes the word from the same header, and under an
// emulator too, while the kernel of the real machine killed every confined
// run at its first read. 0 where the header cannot be read.
// The first bytes of an ELF header: enough for ELF64's e_flags (at 48;
// ELF32's is at 36).
using Header = std::array<unsigned char, 52>;

std::uint32_t architecture_of(Header const& header) {
  if (header[EI_MAG0] != ELFMAG0 || header[EI_MAG1] != ELFMAG1 || header[EI_MAG2] != ELFMAG2 ||
      header[EI_MAG3] != ELFMAG3) {
    return 0;
  }
  // e_machine follows e_type, e_flags follows e_entry, e_phoff and e_shoff,
  // each in the file's own byte order.
  bool const little = header[EI_DATA] == ELFDATA2LSB;
  bool const wide = header[EI_CLASS] == ELFCLASS64;
  auto const field = [&](std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      value |= std::uint32_t{header[at + i]} << (8 * (little ? i : size - 1 - i));
    }
    return value;
  };
  std::uint32_t const machine = field(EI_NIDENT + 2, 2);
  std::uint32_t const flags = field(wide ? 48 : 36, 4);
  std::uint32_t word = machine;
  if (wide || machine == EM_X86_64) {
    word |= __AUDIT_ARCH_64BIT;
  }
  if (machine == EM_MIPS && !wide && (flags & EF_MIPS_ABI2) != 0) {
    word |= __AUDIT_ARCH_64BIT | __AUDIT_ARCH_CONVENTION_MIPS64_N32;
  }
  if (little) {
    word |= __AUDIT_ARCH_LE;
  }
  return word;
}

std::uint32_t architecture_of_this_program() {
  int const fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return 0;
  }
  Header header{};
  ssize_t const got = ::read(fd, header.data(), header.size());
  ::close(fd);
  return got == static_cast<ssize_t>(header.size()) ? architecture_of(header) : 0;
}

// A header of the given class, byte order, machine and flags, as a linker
// writes it.
Header forged(unsigned char elf_class, unsigned char data, std::uint16_t machine,
              std::uint32_t flags) {
  Header header{};
  header[EI_MAG0] = ELFMAG0;
  header[EI_MAG1] = ELFMAG1;
  header[EI_MAG2] = ELFMAG2;
  header[EI_MAG3] = ELFMAG3;
  header[EI_CLASS] = elf_class;
  header[EI_DATA] = data;
  bool const little = data == ELFDATA2LSB;
  auto const put = [&](std::size_t at, std::size_t size, std::uint32_t value) {
    for (std::size_t i = 0; i < size; ++i) {
      header[at + (little ? i : size - 1 - i)] = static_cast<unsigned char>(value >> (8 * i));
    }
  };
  put(EI_NIDENT + 2, 2, machine);
  put(elf_class == ELFCLASS64 ? 48 : 36, 4, flags);
  return header;
}

// The reading above on the headers of each calling convention that shares a
// machine, so that a word it got wrong for one not built here shows too.
TEST(LinuxFilter, ReadsTheArchitectureWordFromClassMachineAndFlags) {
  struct Case {
    unsigned char elf_class;
    unsigned char data;
    std::uint16_t machine;
    std::uint32_t flags;
    std::uint32_t word;
  };
  // A MIPS header's flags carry other bits too (the release, PIC, CPIC).
  constexpr std::uint32_t kMipsFlags = 0x70001007;
  constexpr std::array kCases{
      Case{ELFCLASS32, ELFDATA2MSB, EM_MIPS, kMipsFlags, AUDIT_ARCH_MIPS},
      Case{ELFCLASS32, ELFDATA2LSB, EM_MIPS, kMipsFlags, AUDIT_ARCH_MIPSEL},
      Case{ELFCLASS32, ELFDATA2MSB, EM_MIPS, kMipsFlags | EF_MIPS_ABI2, AUDIT_ARCH_MIPS64N32},
      Case{ELFCLASS32, ELFDATA2LSB, EM_MIPS, kMipsFlags | EF_MIPS_ABI2, AUDIT_ARCH_MIPSEL64N32},
      Case{ELFCLASS64, ELFDATA2MSB, EM_MIPS, kMipsFlags, AUDIT_ARCH_MIPS64},
      Case{ELFCLASS64, ELFDATA2LSB, EM_MIPS, kMipsFlags, AUDIT_ARCH_MIPSEL64},
      Case{ELFCLASS64, ELFDATA2LSB, EM_X86_64, 0, AUDIT_ARCH_X86_64},
      Case{ELFCLASS32, ELFDATA2LSB, EM_X86_64, 0, AUDIT_ARCH_X86_64},
      Case{ELFCLASS32, ELFDATA2LSB, EM_386, 0, AUDIT_ARCH_I386},
      Case{ELFCLASS64, ELFDATA2MSB, EM_PPC64, 2, AUDIT_ARCH_PPC64},
      Case{ELFCLASS32, ELFDATA2LSB, EM_ARM, 0x05000400, AUDIT_ARCH_ARM},
  };
  for (Case const& c : kCases) {
    EXPECT_EQ(architecture_of(forged(c.elf_class, c.data, c.machine, c.flags)), c.word)
        << std::hex << "class " << int{c.elf_class} << ", data " << int{c.data} << ", machine "
        << c.machine << ", flags " << c.flags;
  }
}

TEST(LinuxFilter, NamesTheArchitectureWordOfTheMachineItIsBuiltFor) {
  std::uint32_t const machine = architecture_of_this_program();
  ASSERT_NE(machine, 0U) << "cannot read this program's ELF header";
  EXPECT_EQ(kArchitecture, machine) << std::hex << "the filter names " << kArchitecture
                                    << ", the program's ELF header gives " << machine;
  EXPECT_EQ(verdict(kFilter, {machine, __NR_read, 0}), kAllow);
  EXPECT_EQ(verdict(kFilter, {machine, __NR_write, 1}), kAllow);
}

// Every futex call with every operation: a private one is allowed, a shared
// one refused, whatever the bits above the 32 the kernel takes.
TEST(LinuxFilter, AllowsAFutexOfTheProcesssOwnAlone) {
  for (auto const number : kPrivateFutex) {
    for (std::uint64_t const operation : kOperations) {
      Call const call{kArchitecture, static_cast<std::uint32_t>(number), 0, operation};
      EXPECT_EQ(verdict(kFilter, call), expected(call)) << number << ", operation " << operation;
    }
    EXPECT_EQ(verdict(kFilter, {kArchitecture, static_cast<std::uint32_t>(number), 0, FUTEX_WAIT}),
              kRefuse);
    EXPECT_EQ(verdict(kFilter,
                      {kArchitecture, static_cast<std::uint32_t>(number), 0, FUTEX_WAIT_PRIVATE}),
              kAllow);
  }
}

// The calls of a confined run, one by one, as the filter sees them.
TEST(LinuxFilter, AllowsTheCallsOfARunAndNothingBeside) {
  EXPECT_EQ(verdict(kFilter, {kArchitecture, __NR_read, 0}), kAllow);
  EXPECT_EQ(verdict(kFilter, {kArchitecture, __NR_write, 1}), kAllow);
  EXPECT_EQ(verdict(kFilter, {kArchitecture, __NR_exit, 0}), kAllow);
  EXPECT_EQ(verdict(kFilter, {kArchitecture, __NR_read, 1}), kRefuse);
  EXPECT_EQ(verdict(kFilter, {kArchitecture, __NR_write, 0}), kRefuse);
  EXPECT_EQ(verdict(kFilter, {kArchitecture, __NR_write, 2}), kRefuse);
  EXPECT_EQ(verdict(kFilter, {kArchitecture, __NR_openat, 0}), kRefuse);
  EXPECT_EQ(verdict(kFilter, {kArchitecture, __NR_getpid, 0}), kRefuse);
  // A thread's start and its waits; but not the start of another.
  EXPECT_EQ(verdict(kFilter, {kArchitecture, __NR_rt_sigprocmask, SIG_SETMASK}), kAllow);
  EXPECT_EQ(verdict(kFilter, {kArchitecture, __NR_gettid, 0}), kAllow);
  EXPECT_EQ(verdict(kFilter, {kArchitecture, __NR_clock_nanosleep, 0}), kAllow);
  EXPECT_EQ(verdict(kFilter, {kArchitecture, __NR_sched_yield, 0}), kAllow);
  EXPECT_EQ(verdict(kFilter, {kArchitecture, __NR_clone, 0}), kRefuse);
  EXPECT_EQ(verdict(kFilter, {kArchitecture, __NR_kill, 0}), kRefuse);
}

}  // namespace
}  // namespace vendrel::platform::linux_filter
