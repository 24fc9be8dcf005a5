// The folders' order indexes: the next free index, the list editor's moves and
// the repair of indexes that two visible folders share.

#include "store/DBAccess.h"

#include "store/DBStatement.h"
#include "store/FolderListOrder.h"
#include "store/StoreChange.h"
#include "store/FolderRowReader.h"

#include <vector>

namespace {

// Runs one statement with integer values; true on success.
bool runWithInts(sqlite3* db, const char* sql, std::initializer_list<int> values)
{
    DBStatement st(db, QLatin1String(sql));
    // SQLite numbers its parameters from 1, so the values must be given in the order of the
    // question marks.
    int i = 1;
    for (int v : values)
        st.bindInt(i++, v);
    return st.run();
}

} // namespace

// Gives the index after the highest one, hidden folders included: a highest of 7 gives 8. An empty
// table still yields one row, holding NULL, which reads as 0 and gives 1. So 0 means the query
// failed, and checkDuplicateOrderIdx relies on that.
int DBAccess::getMaxFolderOrderIdx()
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("SELECT MAX(orderidx) FROM notefolder"));
    return st.next() ? st.columnInt(0) + 1 : 0;
}

// The maximum includes the folder itself, so one already last at 5 still goes to 6 and leaves a
// gap.
bool DBAccess::moveFolderToEnd(int idx)
{
    QMutexLocker lock(&mutex_);
    return runWithInts(db_, "UPDATE notefolder SET orderidx=(SELECT MAX(orderidx)+1 FROM notefolder) WHERE idx=?",
                       {idx});
}

bool DBAccess::changeOrderFolderFromOrderIdx(int fromOrderIdx, int toOrderIdx)
{
    if (fromOrderIdx == toOrderIdx)
        return false;
    QMutexLocker lock(&mutex_);
    StoreChange change(*this, "folder_order");
    if (!change.started())
        return false;

    int moved = 0;
    bool ok = true;
    {
        // The idx has to be read before the shift, since afterwards fromOrderIdx no longer points
        // to this folder.
        DBStatement st(db_, QStringLiteral("SELECT idx FROM notefolder WHERE orderidx=?"));
        st.bindInt(1, fromOrderIdx);
        if (st.next())
            moved = st.columnInt(0);
        else
            ok = st.resultCode() == 101;   // SQLITE_DONE: simply no such folder
    }
    // Moving down from 2 to 5 turns 3, 4, 5 into 2, 3, 4 and frees 5. Moving up from 5 to 2 raises
    // everything from 2 on, so 2, 3, 4 become 3, 4, 5 and folders behind the old place rise too,
    // leaving a gap at 6.
    if (ok && fromOrderIdx < toOrderIdx)
        ok = runWithInts(db_, "UPDATE notefolder SET orderidx = orderidx-1 WHERE orderidx >= ? AND orderidx <= ?",
                         {fromOrderIdx, toOrderIdx});
    else if (ok)
        ok = runWithInts(db_, "UPDATE notefolder SET orderidx=orderidx+1 WHERE orderidx>=?", {toOrderIdx});
    if (ok)
        ok = runWithInts(db_, "UPDATE notefolder SET orderidx=? WHERE idx=?", {toOrderIdx, moved});

    return ok && change.commit();
}

bool DBAccess::moveFolderInList(int movedIdx, int targetIdx)
{
    QMutexLocker lock(&mutex_);
    StoreChange change(*this, "folder_order");
    if (!change.started())
        return false;
    // Hidden mirrors are passed along with their flag, because their indexes share the same column
    // as the visible ones.
    QList<FolderListOrder::Folder> folders;
    {
        DBStatement st(db_, QStringLiteral("SELECT idx,orderidx,type,calfilter FROM notefolder"));
        if (!st.isValid())
            return false;
        while (st.next())
            folders.append({st.intNamed("idx"), st.intNamed("orderidx"),
                            FolderRowReader::isHiddenMirror(st.intNamed("type"), st.intNamed("calfilter"))});
        // A read that stopped early would give an order worked out from only some of the folders,
        // so nothing is written.
        if (st.resultCode() != 101)   // SQLITE_DONE
            return false;
    }
    const FolderListOrder order(folders);
    const QList<int> listed = order.listed();
    // Both folders must be in the visible list; otherwise the change ends without a commit.
    if (!listed.contains(movedIdx) || !listed.contains(targetIdx))
        return false;
    for (const FolderListOrder::Change& c : order.move(movedIdx, targetIdx))
        if (!runWithInts(db_, "UPDATE notefolder SET orderidx=? WHERE idx=?", {c.orderidx, c.idx}))
            return false;
    return change.commit();
}

// Gives each visible folder that shares its index with another visible one a new index at the end.
// The last of a sharing group in read order keeps its place: with three folders at 3 and a maximum
// of 7, the first two get 8 and 9.
DBAccess::OrderRepair DBAccess::checkDuplicateOrderIdx()
{
    QMutexLocker lock(&mutex_);
    struct Entry {
        int idx, orderidx;
        bool hidden;
    };
    std::vector<Entry> list;
    {
        DBStatement st(db_, QStringLiteral("SELECT idx,orderidx,type,calfilter FROM notefolder"));
        if (!st.isValid())
            return OrderRepair::Failed;
        while (st.next())
            list.push_back({st.intNamed("idx"), st.intNamed("orderidx"),
                            FolderRowReader::isHiddenMirror(st.intNamed("type"), st.intNamed("calfilter"))});
    }
    if (list.empty())
        return OrderRepair::Unchanged;
    StoreChange change(*this, "folder_order_repair");
    if (!change.started())
        return OrderRepair::Failed;

    bool changed = false;
    bool ok = true;
    for (Entry& a : list) {
        if (a.hidden)
            continue;
        for (const Entry& b : list) {
            if (b.hidden || b.idx == a.idx || b.orderidx != a.orderidx)
                continue;
            // Asked again for each repair, since the previous one raised the maximum.
            const int fresh = getMaxFolderOrderIdx();
            if (fresh < 1 || !runWithInts(db_, "UPDATE notefolder SET orderidx=? WHERE idx=?", {fresh, a.idx})) {
                ok = false;
                break;
            }
            // The list must follow the store, or later folders would still see a clash with the
            // old index and be moved needlessly.
            a.orderidx = fresh;
            changed = true;
            break;
        }
        if (!ok)
            break;
    }
    if (!ok || !change.commit())
        return OrderRepair::Failed;
    return changed ? OrderRepair::Repaired : OrderRepair::Unchanged;
}
