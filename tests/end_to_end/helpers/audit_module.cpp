// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// An audit library (LD_AUDIT), which the loader loads in a namespace of its
// own, apart from the program's: it asks for nothing but to be loaded.
#include <link.h>

extern "C" unsigned la_version(unsigned version) { return version; }
