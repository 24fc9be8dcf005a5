/*
 * Keeps the notes or documents offered for import, in two list classes built alike. Each holds the
 * full source and a visible list, which changeListOrder rebuilds by filtering and inserting in
 * order. Ticks belong to row numbers of the visible list, so a rebuild clears them. The sort menu
 * functions only translate rows and orders; the caller has to pass the new order to
 * changeListOrder.
 */
#include "sync/settingsmodel/ImportLists.h"

namespace {
bool titlePrecedes(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}
}

void EvernoteImportList::setNotes(std::vector<Note> notes)
{
    const QString settingsTitle = QString::fromLatin1(kSettingsNoteTitle);
    for (auto it = notes.begin(); it != notes.end(); ++it) {
        // Only the first note with this title, in any letter case, is taken out. erase invalidates
        // the iterator, so the loop must stop right there.
        if (it->title.compare(settingsTitle, Qt::CaseInsensitive) == 0) {
            notes.erase(it);
            break;
        }
    }
    noteList_ = std::move(notes);
    changeListOrder(listOrder_);
}

void EvernoteImportList::changeListOrder(int order)
{
    listOrder_ = order;
    fileList_.clear();
    ticks_.reset(0);
    // The source is walked backwards. For order 0 each note goes to the front, which restores the
    // source order: A, B, C is visited as C, B, A and ends as A, B, C. For the other orders a note
    // goes before the first one that must follow it, so equal ones end up in reverse source order.
    for (auto it = noteList_.rbegin(); it != noteList_.rend(); ++it) {
        const Note& p = *it;
        if (!p.active)
            continue;
        auto pos = fileList_.end();
        if (order == 0) {
            pos = fileList_.begin();
        } else if (order == 2) {
            for (auto q = fileList_.begin(); q != fileList_.end(); ++q)
                if (titlePrecedes(p.title, q->title)) { pos = q; break; }
        } else if (order == 1) {
            // Newest comes first, compared in whole seconds: 1000 and 1999 both count as 1 and are
            // equal.
            for (auto q = fileList_.begin(); q != fileList_.end(); ++q)
                if (q->created / 1000 < p.created / 1000) { pos = q; break; }
        }
        fileList_.insert(pos, p);
        // One tick row per inserted note keeps the ticks as long as the list.
        ticks_.addRow();
    }
}

bool EvernoteImportList::isTicked(int row) const { return ticks_.isTicked(row); }

void EvernoteImportList::flipTick(int row) { ticks_.flip(row); }

int EvernoteImportList::tickedCount() const { return ticks_.count(); }

std::vector<EvernoteImportList::Note> EvernoteImportList::tickedNotes() const
{
    std::vector<Note> out;
    for (size_t i = 0; i < fileList_.size(); ++i)
        if (ticks_.isTicked(int(i))) out.push_back(fileList_[i]);
    return out;
}

double EvernoteImportList::detailSeconds(int row) const
{
    // A row outside the list gives 0 instead of reading past the end.
    if (row < 0 || size_t(row) >= fileList_.size())
        return 0;
    const Note& n = fileList_[size_t(row)];
    // The date follows the sorting: creation time for order 1, otherwise the update time.
    // Milliseconds become seconds, so 1500 gives 1.5.
    return double(listOrder_ == 1 ? n.created : n.updated) / 1000.0;
}

QString EvernoteImportList::rowImage(int row) const
{
    const bool res = row >= 0 && size_t(row) < fileList_.size() && fileList_[size_t(row)].hasResources;
    return res ? QStringLiteral("list_image.png") : QStringLiteral("list.png");
}

SortMenuAnswer EvernoteImportList::sortMenuAnswer(int currentOrder, int row)
{
    switch (row) {
    case 0: return {true, 0, QStringLiteral("23_01")};
    // Each row's order matches its text and picture ("23_02" creation, "23_03" title).
    case 1: return {true, 1, QStringLiteral("23_02")};
    case 2: return {true, 2, QStringLiteral("23_03")};
    default: return {true, currentOrder, QString()};
    }
}

QString EvernoteImportList::sortButtonImage(int order)
{
    switch (order) {
    case 1: return QStringLiteral("icon_sort_date_c.png");
    case 2: return QStringLiteral("icon_sort_name.png");
    default: return QStringLiteral("icon_sort_date_e.png");
    }
}

int EvernoteImportList::menuPreselected(int order)
{
    // The menu marks its rows by the store's orders (2 creation, 1 title).
    return order == 1 ? 2 : order == 2 ? 1 : 0;
}

void DriveImportList::addPage(const std::vector<Document>& page)
{
    // Pages only collect here; the visible list stays as it is until changeListOrder runs.
    for (const Document& d : page)
        if (!d.trashed)
            servNoteArray_.push_back(d);
}

void DriveImportList::clear()
{
    // The chosen order survives, so only the contents and ticks start afresh.
    servNoteArray_.clear();
    fileList_.clear();
    ticks_.reset(0);
}

bool DriveImportList::isListed(const Document& doc)
{
    return !doc.title.isEmpty() && !doc.title.contains(QString::fromLatin1(kOwnDocumentMark));
}

void DriveImportList::changeListOrder(int order)
{
    listOrder_ = order;
    fileList_.clear();
    ticks_.reset(0);
    // This walk goes forwards, so order 0 keeps the order of arrival, and equal titles keep it too
    // under order 1.
    for (const Document& d : servNoteArray_) {
        if (!isListed(d))
            continue;
        auto pos = fileList_.end();
        if (order == 1) {
            for (auto q = fileList_.begin(); q != fileList_.end(); ++q)
                if (titlePrecedes(d.title, q->title)) { pos = q; break; }
        }
        fileList_.insert(pos, d);
        ticks_.addRow();
    }
}

bool DriveImportList::isTicked(int row) const { return ticks_.isTicked(row); }

void DriveImportList::flipTick(int row) { ticks_.flip(row); }

int DriveImportList::tickedCount() const { return ticks_.count(); }

std::vector<DriveImportList::Document> DriveImportList::tickedDocuments() const
{
    std::vector<Document> out;
    for (size_t i = 0; i < fileList_.size(); ++i)
        if (ticks_.isTicked(int(i))) out.push_back(fileList_[i]);
    return out;
}

SortMenuAnswer DriveImportList::sortMenuAnswer(int currentOrder, int row)
{
    switch (row) {
    // Row -1 is answered with false and the order unchanged, while a row past the known ones gives
    // true with the same order and an empty key.
    case -1: return {false, currentOrder, QString()};
    case 0: return {true, 0, QStringLiteral("23_01")};
    case 1: return {true, 1, QStringLiteral("23_03")};
    default: return {true, currentOrder, QString()};
    }
}

QString DriveImportList::sortButtonImage(int order)
{
    if (order == 0) return QStringLiteral("icon_sort_date_e.png");
    if (order == 1) return QStringLiteral("icon_sort_name.png");
    // An unknown order gives an empty name here, whereas the note list falls back to the edit date
    // picture.
    return {};
}
