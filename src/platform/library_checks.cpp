// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// What a failed check of the C++ library's own does. Distributions build with
// libstdc++'s checks on (_GLIBCXX_ASSERTIONS: Fedora, Arch), which bound
// every std::array and std::string_view subscript. Their failure handler
// lives in the shared libstdc++, whose start-up allocates and which the
// program otherwise never loads; defined here, a failed check ends the run
// at once through the C library alone, so that those builds still need libc
// and nothing else. A run confined by then has no standard error to report
// on, and dies by the kernel's verdict on abort's signal calls instead of
// by SIGABRT: either way it ends without a verdict.
#include <cstdlib>

#if defined(__GLIBCXX__) && defined(_GLIBCXX_ASSERTIONS) && defined(_GLIBCXX_VERBOSE_ASSERT)
void std::__glibcxx_assert_fail(char const* /*file*/, int /*line*/, char const* /*function*/,
                                char const* /*condition*/) noexcept {
  std::abort();
}
#endif
