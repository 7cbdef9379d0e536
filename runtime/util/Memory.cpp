#include "runtime/util/Memory.h"

#include <atomic>
#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#include <unistd.h>
#endif

namespace rt {

namespace {
// The resident bytes just after the free pages were last handed back.
std::atomic<size_t> residentAfterReturn{0};

// The process's resident bytes, 0 where the system does not say.
size_t residentBytes() {
#ifdef __GLIBC__
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long size = 0, resident = 0;
    const bool read = std::fscanf(f, "%lu %lu", &size, &resident) == 2;
    std::fclose(f);
    return read ? static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
#else
    return 0;
#endif
}
}  // namespace

void returnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
    residentAfterReturn = residentBytes();
#endif
}

void returnFreedMemoryAtRest(size_t growth) {
#ifdef __GLIBC__
    const size_t now = residentBytes();
    if (now == 0 || now < residentAfterReturn.load() + growth) return;
    returnFreedMemory();
#else
    (void)growth;
#endif
}

}  // namespace rt
