/*
 * Reads the transfer screen's notes on a worker and delivers them to the UI thread, where the sort
 * choice and marked row are kept. Choosing a sort row only stores it; the list follows at the next
 * reload(). Until a result arrives, notes_ keeps the previous list.
 */
#include "backup/transport/TransportNoteList.h"

#include "platform/core/Background.h"
#include "store/WorkerHolds.h"

#include <memory>
#include <optional>

TransportNoteList::TransportNoteList(const BackupStore& store, QObject* parent) : QObject(parent), store_(store) {}

void TransportNoteList::reload()
{
    select(-1);
    loading_ = true;
    const quint64 generation = ++generation_;
    // Copied here so the worker never reads members the UI thread may change meanwhile.
    const int order = listOrder_, order2 = listOrder2_;
    // Folder 0 lists every note; locked folders included, sync-off folders left out.
    // Read off the UI thread; the store waits for the read before it goes.
    auto hold = std::make_shared<WorkerHolds::Hold>(store_.holdForWorker());
    Background::run<QList<Data_Note>>(
        this,
        [hold, store = store_, order, order2]() mutable {
            QList<Data_Note> notes =
                store.getNoteListByFolderIdxFull(0, order, order2, std::nullopt, std::nullopt, true, false);
            hold->release();
            return notes;
        },
        [this, generation](QList<Data_Note> notes) {
            // After two quick reloads the first result carries 1 while generation_ is 2, so it is
            // dropped and loading_ stays true until the second lands.
            if (generation_ != generation)
                return;
            notes_ = std::move(notes);
            loading_ = false;
            emit loaded();
        });
}

int TransportNoteList::sortRowOfOrder(int listOrder)
{
    static const int rows[] = {0, 2, 1, 3, 4};
    return listOrder >= 0 && listOrder <= 4 ? rows[listOrder] : 0;
}

bool TransportNoteList::chooseSortRow(int row)
{
    // Swapping 1 and 2 is its own inverse, so this table matches the one in sortRowOfOrder().
    static const int orders[] = {0, 2, 1, 3, 4};
    if (row >= 0 && row <= 4)
        listOrder_ = orders[row];
    else if (row == 5 || row == 6)
        listOrder2_ = row - 5;
    else
        return false;
    return true;
}

QString TransportNoteList::sortIcon(int listOrder)
{
    switch (listOrder) {
    case 1: return QStringLiteral("icon_sort_name.png");
    case 2: return QStringLiteral("icon_sort_date_c.png");
    case 3: return QStringLiteral("icon_sort_duedate.png");
    case 4: return QStringLiteral("icon_sort_priority.png");
    default: return QStringLiteral("icon_sort_date_e.png");
    }
}

void TransportNoteList::select(int row)
{
    // Any row outside the list clears the mark: with 3 notes, select(3) gives -1.
    const int wanted = row >= 0 && row < notes_.size() ? row : -1;
    if (wanted == selected_)
        return;
    selected_ = wanted;
    emit selectionChanged();
}

int TransportNoteList::selectedNoteIdx() const { return selected_ >= 0 ? notes_[selected_].idx() : -1; }

QString TransportNoteList::selectedTitle() const { return selected_ >= 0 ? notes_[selected_].title() : QString(); }
