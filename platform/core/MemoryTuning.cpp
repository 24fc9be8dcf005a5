#include "platform/core/MemoryTuning.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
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
    // Grow the heap by `bytes` at once, with a block larger than any the
    // allocator caches apart (so that freeing it gives it back to the top)
    // and larger than the free space at the top (so that the heap grows).
    const std::size_t request = std::max<std::size_t>(mallinfo2().keepcost + 64, 256 * 1024);
    if (request >= bytes || mallopt(M_TOP_PAD, int(bytes)) != 1)
        return false;
    const auto breakBefore = reinterpret_cast<std::uintptr_t>(sbrk(0));
    void* block = std::malloc(request);
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // A block the allocator mapped apart (above the break) means no heap grew.
    const bool grew = at != 0 && end != std::uintptr_t(-1) && at < end && end > breakBefore;
    // The allocator wrote the new top's header right after the block: one
    // small page written there keeps its whole 2 MiB from being a huge page.
    const std::uintptr_t from = (at + request + 64 + kHuge - 1) & ~(kHuge - 1);
    std::free(block);
    mallopt(M_TOP_PAD, kDefaultTopPad);
    if (!grew)
        return false;
    const std::uintptr_t to = end & ~(kHuge - 1);
    if (to <= from || madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0)
        return false;
    // The free top below the span could only ever be small pages: it is held
    // unused (never written, so it costs no memory) and the start's
    // allocations come from huge pages.
    const std::uintptr_t topStart = end - mallinfo2().keepcost;
    constexpr std::uintptr_t kChunkOverhead = 4 * sizeof(std::size_t);
    static void* volatile below = nullptr;   // volatile: the held block must not be optimised away
    if (!below && topStart + kChunkOverhead < from)
        below = std::malloc(from - topStart - kChunkOverhead);
    return true;
}

} // namespace MemoryTuning
