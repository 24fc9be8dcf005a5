#pragma once
// Allocator settings for a process that builds large lists again and again
// (every folder switch rebuilds up to a hundred thousand note items).

namespace MemoryTuning {

// Keeps large blocks on the heap and freed memory in the process instead of
// handing it back to the system after each list, which made every rebuilt
// list fault its pages in again. Call once, early in main. Returns false when
// the C library refused a setting (the defaults then stay).
bool tuneAllocatorForLargeLists();

} // namespace MemoryTuning
