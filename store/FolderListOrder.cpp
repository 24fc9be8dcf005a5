/*
 * Works out which order numbers change when a folder is moved in the list. The constructor sorts
 * the folders once, and listed() and move() both rely on that order. Neither changes the object:
 * move() returns the new numbers, and a second move needs an object built from the updated
 * folders.
 */
#include "store/FolderListOrder.h"

#include <QSet>

#include <algorithm>
#include <utility>

FolderListOrder::FolderListOrder(QList<Folder> folders) : folders_(std::move(folders))
{
    std::stable_sort(folders_.begin(), folders_.end(), [](const Folder& a, const Folder& b) {
        return a.orderidx != b.orderidx ? a.orderidx < b.orderidx : a.idx < b.idx;
    });
}

QList<int> FolderListOrder::listed() const
{
    QList<int> out;
    for (const Folder& f : folders_)
        if (!f.hidden)
            out << f.idx;
    return out;
}

QList<FolderListOrder::Change> FolderListOrder::move(int movedIdx, int targetIdx) const
{
    QList<const Folder*> rows;
    QSet<int> hiddenNumbers;
    for (const Folder& f : folders_) {
        if (f.hidden)
            hiddenNumbers.insert(f.orderidx);
        else
            rows << &f;
    }
    const auto rowOf = [&rows](int idx) {
        const auto it = std::find_if(rows.cbegin(), rows.cend(), [idx](const Folder* f) { return f->idx == idx; });
        return it == rows.cend() ? -1 : int(it - rows.cbegin());
    };
    const int from = rowOf(movedIdx);
    const int to = rowOf(targetIdx);
    if (from < 0 || to < 0 || from == to)
        return {};

    // The listed rows keep the places (numbers) they hold; a number a hidden
    // folder holds too, or one that does not rise, is passed over, so that
    // every number stays distinct.
    QList<int> places;
    for (const Folder* f : std::as_const(rows)) {
        // Listed numbers 1, 2, 2 with a hidden 3 give places 1, 2, 4: the second 2 is raised to 3,
        // which is taken, then to 4.
        int n = f->orderidx;
        if (!places.isEmpty())
            n = std::max(n, places.last() + 1);
        while (hiddenNumbers.contains(n))
            ++n;
        places << n;
    }
    QList<const Folder*> moved = rows;
    moved.move(from, to);
    QList<Change> changes;
    // Compares every row, not just the moved span, since a row outside it also changes when its
    // place was raised above.
    for (int r = 0; r < moved.size(); ++r)
        if (moved[r]->orderidx != places[r])
            changes << Change{moved[r]->idx, places[r]};
    return changes;
}
