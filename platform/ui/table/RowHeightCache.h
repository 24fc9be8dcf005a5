#pragma once
// Heights of a long run of rows with their running offsets. A row starts
// with an estimate and is measured only when someone needs its true height
// (it comes into view, or a scroll goes to it), so a reload of 100,000 rows
// measures none. Offsets are prefix sums in a Fenwick tree: O(log n) to
// change one height, to find a row's offset and to find the row at an offset.

#include <cstdint>
#include <vector>

class RowHeightCache {
public:
    // count rows, each `estimate` high and not measured.
    void reset(int count, int estimate);
    int count() const { return int(heights_.size()); }

    int height(int i) const { return heights_[size_t(i)]; }
    bool isMeasured(int i) const { return measured_[size_t(i)] != 0; }
    // Sets a measured height. Returns the change (new - old).
    int setHeight(int i, int h);

    // Sum of the heights of rows [0, i); i may be count().
    std::int64_t offsetOf(int i) const;
    std::int64_t total() const { return total_; }
    // The row whose span holds y (offsetOf(i) <= y < offsetOf(i + 1)); the last
    // row for y at or past the end, 0 for y < 0, -1 when there are no rows.
    int indexAt(std::int64_t y) const;

private:
    void add(int i, int delta);

    std::vector<int> heights_;
    std::vector<unsigned char> measured_;
    std::vector<std::int64_t> tree_;   // 1-based Fenwick tree
    std::int64_t total_ = 0;
    int topBit_ = 0;
};
