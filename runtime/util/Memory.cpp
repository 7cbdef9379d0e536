#include "runtime/util/Memory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace rt {

void returnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace rt
