// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// Room, in a loaded read-only section of a preloaded library, for a second
// dynamic section that the tests write into a copy of it and name in a
// program header before the one the loader uses; that header is the notes'
// (PT_NOTE), which an empty note of its own makes sure the library has,
// whatever the linker's defaults.
#include <link.h>

[[gnu::used, gnu::section(".forged_dynamic")]] ElfW(Dyn) const forged_dynamic_room[4] = {};
[[gnu::used, gnu::section(".note.vendrel"), gnu::aligned(4)]] unsigned const empty_note[3] = {};
