#pragma once
// Allocator settings for a process that builds large lists again and again
// (every folder switch rebuilds up to a hundred thousand note items).

#include <cstddef>

namespace MemoryTuning {

// Keeps large blocks on the heap and freed memory in the process instead of
// handing it back to the system after each list, which made every rebuilt
// list fault its pages in again. Call once, early in main. Returns false when
// the C library refused a setting (the defaults then stay).
bool tuneAllocatorForLargeLists();

// Grows the heap by `bytes` once and asks the system to back that span with
// transparent huge pages ("madvise" mode): a start touches some fifteen
// megabytes of heap, and every 4 KiB page fault costs dearly in a virtual
// machine. The allocations that follow are served from the advised span, not
// from the small pages below it. Call after tuneAllocatorForLargeLists, before
// other threads allocate. Returns false when the system or the C library
// declined (small pages then serve as before).
bool adviseHugePagesForHeap(std::size_t bytes = 32 * 1024 * 1024);

} // namespace MemoryTuning
