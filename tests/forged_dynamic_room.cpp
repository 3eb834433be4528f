// Room, in a loaded read-only section of a preloaded library, for a second
// dynamic section that the tests write into a copy of it and name in a
// program header before the one the loader uses.
#include <link.h>

[[gnu::used, gnu::section(".forged_dynamic")]] ElfW(Dyn) const forged_dynamic_room[4] = {};
