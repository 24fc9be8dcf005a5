#include "drive/oneway/DriveExportList.h"

#include "platform/core/MainThread.h"
#include "store/DBAccess.h"

#include <QPointer>

#include <optional>
#include <thread>

DriveExportList::DriveExportList(DBAccess& store, QObject* parent) : QObject(parent), store_(store) {}

void DriveExportList::reload()
{
    ticks_.fill(false);
    loading_ = true;
    const quint64 generation = ++generation_;
    QPointer<DriveExportList> self(this);
    DBAccess* store = &store_;
    const int order = listOrder_, order2 = listOrder2_;
    // The store waits for this thread before it goes.
    std::thread([self, store, hold = store->holdForWorker(), order, order2, generation]() mutable {
        QList<Data_Note> notes =
            store->getNoteListByFolderIdxFull(0, order, order2, std::nullopt, std::nullopt, true, false);
        hold.release();
        MainThread::post([self, notes = std::move(notes), generation]() mutable {
            if (!self || self->generation_ != generation)
                return;
            self->notes_ = std::move(notes);
            self->ticks_ = QList<bool>(self->notes_.size(), false);
            self->loading_ = false;
            emit self->loaded();
        });
    }).detach();
}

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
