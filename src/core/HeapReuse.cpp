#include "HeapReuse.h"

#include <malloc.h>

void keepStoreBuffersForReuse()
{
    constexpr int limit = 16 * 1024 * 1024;
    // Fixed values also end glibc's sliding thresholds, so a write costs the same whatever
    // the program freed before it.
    mallopt(M_MMAP_THRESHOLD, limit);
    mallopt(M_TRIM_THRESHOLD, limit);
}
