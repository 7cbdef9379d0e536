// The heap's free pages handed back to the system, for caches that have just let go of much, and for a
// screen come to rest.
#pragma once

#include <cstddef>

namespace rt {

// Where the allocator can (glibc); elsewhere nothing.
void returnFreedMemory();

// For a screen come to rest: hands the free pages back only when the resident memory has grown by
// `growth` bytes or more since they were last handed back. What a screen allocates and frees as it draws
// lies spread between what stays, and the allocator keeps it; handing it back at every pause would only
// have the next frames take it again.
constexpr size_t kRestGrowth = 1u << 20;
void returnFreedMemoryAtRest(size_t growth = kRestGrowth);

}  // namespace rt
