#include "platform/core/MemoryTuning.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

bool hugePagesOnRequest()
{
    QFile f(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray mode = f.readAll();
    return !mode.contains("[never]");
}

// The VmFlags of the heap mappings of this process.
QByteArrayList heapFlags()
{
    QFile f(QStringLiteral("/proc/self/smaps"));
    QByteArrayList flags;
    if (!f.open(QIODevice::ReadOnly))
        return flags;
    bool inHeap = false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (!line.isEmpty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.contains('-'))
            inHeap = line.endsWith("[heap]");
        else if (inHeap && line.startsWith("VmFlags:"))
            flags << line;
    }
    return flags;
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
    bool marked = false;
    for (const QByteArray& line : heapFlags())
        marked = marked || line.contains(" hg");
    EXPECT_TRUE(marked) << heapFlags().join('\n').constData();

    // The advised span is ordinary memory to the allocator.
    for (std::size_t size : {std::size_t(64), std::size_t(1) << 20, std::size_t(12) << 20}) {
        auto* p = static_cast<char*>(std::malloc(size));
        ASSERT_NE(p, nullptr);
        std::memset(p, 0x5a, size);
        EXPECT_EQ(p[size - 1], 0x5a);
        std::free(p);
    }
}
