/*
 * Keeps row heights and their partial sums in step, so a changed height costs a short walk up the
 * tree and no rebuild. reset sizes the arrays and comes first; setHeight then passes just the
 * difference through add, and offsetOf and indexAt read the result.
 */
#include "platform/ui/table/RowHeightCache.h"

void RowHeightCache::reset(int count, int estimate)
{
    const size_t n = size_t(count < 0 ? 0 : count);
    heights_.assign(n, estimate);
    measured_.assign(n, 0);
    tree_.assign(n + 1, 0);
    // Linear build: each node adds itself to its parent once.
    for (size_t i = 1; i <= n; ++i) {
        tree_[i] += estimate;
        // i & (~i + 1) is the lowest set bit: for i = 6 it is 2, so the parent is 8.
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n)
            tree_[parent] += tree_[i];
    }
    total_ = std::int64_t(estimate) * std::int64_t(n);
    topBit_ = 1;
    while (size_t(topBit_) * 2 <= n)
        topBit_ *= 2;
}

void RowHeightCache::add(int i, int delta)
{
    for (size_t k = size_t(i) + 1; k < tree_.size(); k += k & (~k + 1))
        tree_[k] += delta;
    total_ += delta;
}

int RowHeightCache::setHeight(int i, int h)
{
    measured_[size_t(i)] = 1;
    const int delta = h - heights_[size_t(i)];
    if (delta != 0) {
        heights_[size_t(i)] = h;
        add(i, delta);
    }
    return delta;
}

std::int64_t RowHeightCache::offsetOf(int i) const
{
    std::int64_t sum = 0;
    for (size_t k = size_t(i); k > 0; k -= k & (~k + 1))
        sum += tree_[k];
    return sum;
}

int RowHeightCache::indexAt(std::int64_t y) const
{
    const int n = count();
    if (n == 0)
        return -1;
    if (y < 0)
        return 0;
    // Largest position p with prefix(p) <= y: rows [0, p) end at or before y.
    size_t pos = 0;
    std::int64_t rest = y;
    // With four rows of 44 and y = 100, step 4 fails (176), step 2 fits (88, rest 12), step 1
    // fails (44): row 2.
    for (size_t step = size_t(topBit_); step > 0; step /= 2) {
        const size_t next = pos + step;
        if (next < tree_.size() && tree_[next] <= rest) {
            pos = next;
            rest -= tree_[next];
        }
    }
    return int(pos) < n ? int(pos) : n - 1;
}
