/*
 * Holds the notes offered for export next to a parallel list of ticks, one per note in the same
 * order. setNotes replaces both together, so ticks never carry over to a new set of notes. Screens
 * work by row, and tickedIdx turns the ticked rows back into idx values, in list order.
 */
#include "sync/evernoteio/EvernoteExportList.h"

#include "store/DBAccess.h"

#include <algorithm>

QList<Data_Note> EvernoteExportList::load(DBAccess& store, int listOrder, int listOrder2)
{
    return store.getNoteListByFolderIdxFull(0, listOrder, listOrder2, std::nullopt, std::nullopt, true, false);
}

void EvernoteExportList::setNotes(QList<Data_Note> notes)
{
    notes_ = std::move(notes);
    checkList_.assign(size_t(notes_.size()), 0);
}

bool EvernoteExportList::isTicked(int row) const
{
    return row >= 0 && size_t(row) < checkList_.size() && checkList_[size_t(row)] != 0;
}

void EvernoteExportList::flipTick(int row)
{
    if (row >= 0 && size_t(row) < checkList_.size())
        checkList_[size_t(row)] = checkList_[size_t(row)] ? 0 : 1;
}

int EvernoteExportList::tickedCount() const
{
    // Counting the value 1 is enough because setNotes and flipTick store nothing but 0 and 1.
    return int(std::count(checkList_.begin(), checkList_.end(), 1));
}

std::vector<int> EvernoteExportList::tickedIdx() const
{
    std::vector<int> out;
    for (size_t i = 0; i < checkList_.size(); ++i)
        if (checkList_[i])
            out.push_back(notes_.at(qsizetype(i)).idx());
    return out;
}

QString EvernoteExportList::rowImage(int row) const
{
    return note(row).html() != 0 ? QStringLiteral("list_image.png") : QStringLiteral("list.png");
}
