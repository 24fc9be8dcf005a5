/*
 * Keeps the export list's notes and their ticks side by side, joined by row number, and turns
 * ticked rows into store indexes for the export.
 */
#include "evernote/io/EvernoteExportList.h"

#include "store/DBAccess.h"

QList<Data_Note> EvernoteExportList::load(DBAccess& store, int listOrder, int listOrder2)
{
    return store.getNoteListByFolderIdxFull(0, listOrder, listOrder2, std::nullopt, std::nullopt, true, false);
}

void EvernoteExportList::setNotes(QList<Data_Note> notes)
{
    notes_ = std::move(notes);
    // Ticks belong to rows, not notes; without this reset, old ticks would land on whichever notes
    // now hold those rows.
    ticks_.reset(size_t(notes_.size()));
}

bool EvernoteExportList::isTicked(int row) const { return ticks_.isTicked(row); }

void EvernoteExportList::flipTick(int row) { ticks_.flip(row); }

int EvernoteExportList::tickedCount() const { return ticks_.count(); }

std::vector<int> EvernoteExportList::tickedIdx() const
{
    std::vector<int> out;
    for (int i = 0; i < count(); ++i)
        if (ticks_.isTicked(i))
            out.push_back(notes_.at(i).idx());
    return out;
}

QString EvernoteExportList::rowImage(int row) const
{
    return note(row).html() != 0 ? QStringLiteral("list_image.png") : QStringLiteral("list.png");
}
