#include "platform/core/MemoryTuning.h"

#include <malloc.h>

namespace MemoryTuning {

bool tuneAllocatorForLargeLists()
{
    // 32 MiB is the largest mmap threshold glibc accepts on 64-bit systems;
    // 128 MiB of free heap kept is small beside a list of 100,000 notes.
    const bool mmapOk = mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1;
    const bool trimOk = mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024) == 1;
    return mmapOk && trimOk;
}

} // namespace MemoryTuning
