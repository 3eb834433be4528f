// A parent whose own seccomp policy refuses some calls, as an old kernel or a
// container's policy would: `refusing_parent CALL... -- PROGRAM` installs a
// filter under which each named call fails (close_range with ENOSYS, as
// before Linux 5.9; poll and ppoll with EPERM) and every other call goes
// through, then runs PROGRAM, which inherits the filter.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

struct Refusal {
  char const* name;
  std::uint32_t call;
  std::uint32_t error;
};

constexpr Refusal kRefusals[] = {
    {"close_range", __NR_close_range, ENOSYS},
#ifdef __NR_poll
    {"poll", __NR_poll, EPERM},
#endif
    {"poll", __NR_ppoll, EPERM},
};

}  // namespace

int main(int argc, char** argv) {
  // Fixed room, no heap: the helper links the C library alone, as the
  // program does, in every build.
  std::array<sock_filter, 32> program{};
  std::size_t size = 0;
  program[size++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
  int at = 1;
  for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
    bool known = false;
    for (Refusal const& refusal : kRefusals) {
      if (std::strcmp(argv[at], refusal.name) == 0 && size + 3 <= program.size()) {
        known = true;
        program[size++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, refusal.call, 0, 1);
        program[size++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | refusal.error);
      }
    }
    if (!known) {
      std::fprintf(stderr, "refusing_parent: no such call to refuse, or too many: %s\n", argv[at]);
      return 2;
    }
  }
  if (at + 1 >= argc) {
    std::fprintf(stderr, "usage: refusing_parent CALL... -- PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  program[size++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  sock_fprog const filter{static_cast<unsigned short>(size), program.data()};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
    std::perror("refusing_parent: seccomp");
    return 2;
  }
  ::execv(argv[at + 1], argv + at + 1);
  std::perror("refusing_parent: exec");
  return 2;
}
