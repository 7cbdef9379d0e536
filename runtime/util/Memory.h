// The heap's free pages handed back to the system, for caches that have just let go of much.
#pragma once

namespace rt {

// Where the allocator can (glibc); elsewhere nothing.
void returnFreedMemory();

}  // namespace rt
