#pragma once
// The ticks of a one-way list's rows: one a row, none ticked when rows are
// set. A row out of range is never ticked and cannot be flipped.

#include <cstddef>
#include <vector>

class RowTicks {
public:
    // rows rows, none ticked.
    void reset(std::size_t rows) { ticks_.assign(rows, false); }
    // One more row at the end, not ticked.
    void addRow() { ticks_.push_back(false); }

    bool isTicked(int row) const { return row >= 0 && std::size_t(row) < ticks_.size() && ticks_[std::size_t(row)]; }
    void flip(int row);
    int count() const;

private:
    std::vector<bool> ticks_;
};
