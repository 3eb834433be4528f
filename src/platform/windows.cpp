// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform.hpp"

namespace vendrel::platform {

// The C runtime's descriptors in binary mode pass the bytes as they are; a
// signal cannot interrupt them and there is no non-blocking mode to wait out.
std::ptrdiff_t FileReader::read(char* buffer, std::size_t capacity) const noexcept {
  return ::_read(fd_, buffer, static_cast<unsigned>(capacity));
}

std::ptrdiff_t FileWriter::write(char const* bytes, std::size_t count) const noexcept {
  return ::_write(fd_, bytes, static_cast<unsigned>(count));
}

// Only a console has a console mode: a file, a pipe or the NUL device has none.
bool is_terminal(int fd) noexcept {
  auto* const handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

// In text mode the runtime would turn CR LF into LF and stop at byte 26 on
// its own, and write LF as CR LF; the channel applies the text rules itself.
// Windows raises no signal for a closed pipe: such a write simply fails.
void set_up_standard_streams() noexcept {
  ::_setmode(kStandardInput, _O_BINARY);
  ::_setmode(kStandardOutput, _O_BINARY);
}

// Windows' process mitigation policies restrict code and child processes but
// not what the process may open or ask of the system, and Wine applies none of
// them, so there is nothing here worth claiming or testable.
Confinement confine(bool /*output_is_terminal*/) noexcept { return Confinement::kNone; }

int end(Confinement /*confinement*/, int status) noexcept { return status; }

}  // namespace vendrel::platform
