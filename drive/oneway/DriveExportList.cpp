/*
 * Holds the notes offered for export and a parallel list of ticks, one for each row. reload reads
 * the notes off the UI thread and replaces both lists together when the answer arrives.
 */
#include "drive/oneway/DriveExportList.h"

#include "store/StoreRead.h"

#include <optional>

DriveExportList::DriveExportList(DriveStore store, QObject* parent) : QObject(parent), store_(std::move(store)) {}

void DriveExportList::reload()
{
    // Ticks go at once, but the old notes stay in place until the new ones arrive.
    ticks_.fill(false);
    loading_ = true;
    const quint64 generation = ++generation_;
    const int order = listOrder_, order2 = listOrder2_;
    // Folder 0 lists every note; locked folders included, sync-off folders left out.
    StoreRead::offUi<QList<Data_Note>>(
        this, store_,
        [order, order2](DriveStore& store) {
            return store.getNoteListByFolderIdxFull(0, order, order2, std::nullopt, std::nullopt, true, false);
        },
        [this, generation](QList<Data_Note> notes) {
            // After two quick reloads only the answer numbered 2 is taken; the first is dropped
            // without emitting loaded().
            if (generation_ != generation)
                return;
            notes_ = std::move(notes);
            // Sized anew to match notes_, which also discards ticks set while loading.
            ticks_ = QList<bool>(notes_.size(), false);
            loading_ = false;
            emit loaded();
        });
}

// Takes effect at the next reload; a read already under way keeps the order it copied.
void DriveExportList::setOrder(int listOrder, int listOrder2)
{
    listOrder_ = listOrder;
    listOrder2_ = listOrder2;
}

bool DriveExportList::isTicked(int row) const
{
    return row >= 0 && row < ticks_.size() && ticks_[row];
}

void DriveExportList::flipTick(int row)
{
    if (row < 0 || row >= ticks_.size())
        return;
    ticks_[row] = !ticks_[row];
    emit ticksChanged();
}

int DriveExportList::tickedCount() const
{
    return int(ticks_.count(true));
}

QList<Data_Note> DriveExportList::tickedNotes() const
{
    QList<Data_Note> out;
    for (qsizetype i = 0; i < notes_.size(); ++i)
        if (ticks_.value(i))
            out << notes_[i];
    return out;
}
