#include "platform/core/MemoryTuning.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace MemoryTuning {

bool tuneAllocatorForLargeLists()
{
    // 32 MiB is the largest mmap threshold glibc accepts on 64-bit systems;
    // 128 MiB of free heap kept is small beside a list of 100,000 notes.
    const bool mmapOk = mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1;
    const bool trimOk = mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024) == 1;
    return mmapOk && trimOk;
}

bool adviseHugePagesForHeap(std::size_t bytes)
{
    constexpr std::uintptr_t kHuge = 2 * 1024 * 1024;
    constexpr int kDefaultTopPad = 128 * 1024;
    // Grow the heap by `bytes` at once (a block below the mmap threshold,
    // with that much padding), then advise the grown span as a whole.
    if (mallopt(M_TOP_PAD, int(bytes)) != 1)
        return false;
    void* block = std::malloc(kHuge);
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    std::free(block);
    mallopt(M_TOP_PAD, kDefaultTopPad);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // A block the allocator mapped apart (above the break) means no heap grew.
    if (at == 0 || end == std::uintptr_t(-1) || at >= end)
        return false;
    const std::uintptr_t from = (at + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t to = end & ~(kHuge - 1);
    if (to <= from)
        return false;
    return madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0;
}

} // namespace MemoryTuning
