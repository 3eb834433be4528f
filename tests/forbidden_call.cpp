// Loaded into vendrel with LD_PRELOAD: once main has returned, it tries to
// open a file, which the confined program may not do, and says so on
// standard error if it could.
#include <fcntl.h>
#include <unistd.h>

namespace {

[[gnu::destructor]] void try_to_open_a_file() {
  int const fd = ::open("/dev/null", O_RDONLY);
  if (fd >= 0) {
    static char const kMessage[] = "opened /dev/null after main\n";
    static_cast<void>(::write(2, kMessage, sizeof kMessage - 1));
    ::close(fd);
  }
}

}  // namespace
