/*
 * Checks that the allocator's heap can be grown and marked for huge pages, and that it still hands
 * out usable blocks afterwards. The kernel is the witness: the test allocates a block and looks up
 * the flags of the mapping holding it. Tuning comes first, then the advice, then the allocations.
 */
#include "platform/core/MemoryTuning.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The kernel puts brackets round the mode in force, as in "always [madvise] never", so both other
// modes count as on. No such file means no support.
bool hugePagesOnRequest()
{
    QFile f(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray mode = f.readAll();
    return !mode.contains("[never]");
}

// The VmFlags of the mapping that holds `address` in this process.
QByteArray flagsOfMappingAt(const void* address)
{
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A mapping's header line starts with its hexadecimal range, and its attribute lines follow
    // until the next header. In "00400000-00452000 r-xp" the dash is at 8 and the space at 17, so
    // the end takes 8 digits. AnonHugePages also starts with a hex digit but has no dash before a
    // space.
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash && std::isxdigit(static_cast<unsigned char>(line[0]))) {
            const auto begin = line.left(dash).toULongLong(nullptr, 16);
            const auto end = line.mid(dash + 1, space - dash - 1).toULongLong(nullptr, 16);
            // The end address is exclusive; it may already belong to the next mapping.
            inside = begin <= at && at < end;
        } else if (inside && line.startsWith("VmFlags:")) {
            return line;
        }
    }
    return {};
}

} // namespace

TEST(MemoryTuning, TheGrownHeapIsAdvisedAndStillServesAllocations)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps no heap below the program break";
#endif
    ASSERT_TRUE(MemoryTuning::tuneAllocatorForLargeLists());
    const bool advised = MemoryTuning::adviseHugePagesForHeap(16 * 1024 * 1024);
    if (!hugePagesOnRequest())
        GTEST_SKIP() << "transparent huge pages are off on this system";
    ASSERT_TRUE(advised);
    // The next block comes from the advised span, not from the small pages below it.
    void* next = std::malloc(std::size_t(1) << 20);
    // The kernel shows "hg" for a mapping advised to use huge pages.
    EXPECT_TRUE(flagsOfMappingAt(next).contains(" hg")) << flagsOfMappingAt(next).constData();
    std::free(next);

    // The advised span is ordinary memory to the allocator.
    for (std::size_t size : {std::size_t(64), std::size_t(1) << 20, std::size_t(12) << 20}) {
        auto* p = static_cast<char*>(std::malloc(size));
        ASSERT_NE(p, nullptr);
        // Writing the whole block touches all its pages, up to 12 MiB of the 16 MiB asked for.
        std::memset(p, 0x5a, size);
        EXPECT_EQ(p[size - 1], 0x5a);
        std::free(p);
    }
}
