/*
 * Works on the store behind gDBAccess, which must be open before any of these calls. A change
 * first turns its titles into idxs, then gives up with false if the lookup failed, and otherwise
 * writes through gDBAccess's own methods. Edits and moves read the stored note, alter that copy
 * and write it back, stamped with Clock::now(), so a pinned clock decides the time they carry.
 * Direct SQL is used for reading alone: the title lookups, the split row count and the dump.
 */
#include "PeerNotes.h"

#include "calendar/todo/TodoManager.h"
#include "platform/core/Clock.h"
#include "store/DBAccess.h"
#include "store/DBStatement.h"
#include "store/SyncBits.h"
#include "toolkit/dates/FunctionDates.h"

#include <algorithm>

namespace PeerNotes {

namespace {

// The query must take the title as its one parameter and return idx as its first column.
QList<int> idxsWhere(const QString& sql, const QString& title)
{
    QList<int> out;
    DBStatement st(gDBAccess->handle(), sql);
    st.bindText(1, title);
    while (st.next())
        out.append(st.columnInt(0));
    return out;
}

// An idx of -1 from a failed lookup stops here, so callers can pass their lookup's answer straight
// in.
bool editIdx(int idx, const QString& body)
{
    std::optional<Data_Note> note = idx > 0 ? gDBAccess->getNoteWithIdx(idx) : std::nullopt;
    if (!note)
        return false;
    note->setRegdate(Clock::now());
    return gDBAccess->updateNoteWithNoteDataAndText(*note, body, body, false);
}

} // namespace

int folderIdx(const QString& title)
{
    if (title.isEmpty())
        return 0;
    const QList<int> found = idxsWhere(QStringLiteral("SELECT idx FROM notefolder WHERE title = ?"), title);
    // Two folders sharing a title also give -1, so a change never lands on an arbitrary one of
    // them.
    return found.size() == 1 ? found.first() : -1;
}

int noteIdx(const QString& title)
{
    const QList<int> found = idxsWhere(QStringLiteral("SELECT idx FROM note WHERE title = ?"), title);
    return found.size() == 1 ? found.first() : -1;
}

int newestCopyIdx(const QString& title)
{
    // A missing due date counts as 0: with due dates 100, 700 and none, the note due at 700 is
    // picked. Unlike noteIdx, several notes of one title are expected here.
    const QList<int> found = idxsWhere(
        QStringLiteral("SELECT idx FROM note WHERE title = ? ORDER BY IFNULL(duedate, 0) DESC LIMIT 1"), title);
    return found.value(0, -1);
}

bool addFolder(const QString& title, int type)
{
    return gDBAccess->insertFolderWithTitle(title, {}, {}, 0, 0, false, 0, 16, 0, 0, 0, 0, true, type, 0, 0x1111) > 0;
}

bool addNote(const QString& folder, const QString& title, const QString& body)
{
    // Only -1 is refused; 0, from the empty title, stores the note outside any folder.
    const int f = folderIdx(folder);
    if (f < 0)
        return false;
    Data_Note note;
    note.setIdx(-1);
    note.setFolderidx(f);
    note.setTitle(title);
    note.setSettitle(1);
    note.setRegdate(Clock::now());
    note.setCreatedate(Clock::now());
    return gDBAccess->insertNoteWithNoteData(note, body, body).has_value();
}

bool editNote(const QString& title, const QString& body)
{
    return editIdx(noteIdx(title), body);
}

bool editNewestCopy(const QString& title, const QString& body)
{
    return editIdx(newestCopyIdx(title), body);
}

bool moveNote(const QString& title, const QString& folder)
{
    const int idx = noteIdx(title);
    const int f = folderIdx(folder);
    // The two checks differ on purpose: a note needs a real row, while folder 0 is a valid target
    // that takes the note out of its folder.
    std::optional<Data_Note> note = idx > 0 && f >= 0 ? gDBAccess->getNoteWithIdx(idx) : std::nullopt;
    if (!note)
        return false;
    note->setFolderidx(f);
    note->setRegdate(Clock::now());
    return gDBAccess->updateNoteWithNoteData(*note, false);
}

bool deleteNote(const QString& title)
{
    const int idx = noteIdx(title);
    const std::optional<Data_Note> note = idx > 0 ? gDBAccess->getNoteWithIdx(idx) : std::nullopt;
    return note && gDBAccess->deleteNoteByData(&*note);
}

bool setFolderSync(const QString& title, bool sync)
{
    const int idx = folderIdx(title);
    // The empty title gives 0, which stands for no folder and has no row to change, so the test is
    // idx > 0. Renaming and deleting a folder use the same test.
    const DBAccess::FolderRef folder = idx > 0 ? gDBAccess->getFolderWithIdx(idx) : nullptr;
    if (!folder)
        return false;
    Data_Folder changed = *folder;
    changed.setSync(sync);
    return gDBAccess->updateFolderWithFolderData(changed);
}

bool renameFolder(const QString& title, const QString& newTitle)
{
    const int idx = folderIdx(title);
    const DBAccess::FolderRef f = idx > 0 ? gDBAccess->getFolderWithIdx(idx) : nullptr;
    // The update takes the folder's whole set of fields, so all but the title are passed back as
    // just read; a constant in their place would overwrite the folder's setting.
    return f
        && gDBAccess->updateFolderWithIdx(idx, newTitle, f->defaultCalendar(), f->defaultReminderList(), f->iconidx(),
                                          f->themeidx(), f->lock(), f->fontidx(), f->fontsize(), f->bgidx(),
                                          f->listviewmode(), f->listorder(), f->listorder2(), f->sync(), f->type(),
                                          f->themetype(), f->desc(), f->filter());
}

bool deleteFolder(const QString& title)
{
    const int idx = folderIdx(title);
    const DBAccess::FolderRef folder = idx > 0 ? gDBAccess->getFolderWithIdx(idx) : nullptr;
    return folder && gDBAccess->deleteFolderByData(folder.get(), true);
}

bool moveAll(const QString& from, const QString& to)
{
    const int f = folderIdx(from);
    const int t = folderIdx(to);
    if (f < 0 || t < 0)
        return false;
    // The idxs are gathered first and the statement is closed with its block, so the updates below
    // do not change folderidx under a query that is still selecting on it.
    QList<int> idxs;
    {
        DBStatement st(gDBAccess->handle(), QStringLiteral("SELECT idx FROM note WHERE folderidx = ? ORDER BY idx"));
        st.bindInt(1, f);
        while (st.next())
            idxs.append(st.columnInt(0));
    }
    // The loop stops at the first failure and undoes nothing itself: if the third of five notes
    // fails, the first two have already been written to the new folder.
    for (int idx : idxs) {
        std::optional<Data_Note> note = gDBAccess->getNoteWithIdx(idx);
        if (!note)
            return false;
        note->setFolderidx(t);
        note->setRegdate(Clock::now());
        if (!gDBAccess->updateNoteWithNoteData(*note, false))
            return false;
    }
    return true;
}

// The title doubles as the to-do's text, so contents() shows it on both sides of the colon.
bool addTodo(const QString& folder, const QString& title, double due, int repeatmode)
{
    const int f = folderIdx(folder);
    if (f < 0)
        return false;
    Data_Note todo;
    todo.setIdx(-1);
    todo.setFolderidx(f);
    todo.setNoteType(1);
    todo.setTitle(title);
    todo.setSettitle(1);
    todo.setRegdate(Clock::now());
    todo.setCreatedate(Clock::now());
    todo.setDuedate(due);
    todo.setNodate(0);
    todo.setRepeatmode(repeatmode);
    todo.setRepeatunit(1);   // weeks
    todo.setRepeatcount(1);
    return gDBAccess->insertNoteWithNoteData(todo, title, title).has_value();
}

int rollForward()
{
    // Set before the roll, so that any alarm cancelling the store asks for does nothing in this
    // process.
    gDBAccess->setNoteAlarmCanceller([](int) {});
    // A fixed zone and locale keep the rolled dates the same on every machine.
    FunctionDates dates(QStringLiteral("UTC"), QStringLiteral("en_US"));
    const TodoManager::Report report = TodoManager(*gDBAccess, dates).checkRepeatTodo();
    // One failed note outweighs the copies that were stored: three copies and one failure give -1,
    // not 3.
    return report.notesFailed > 0 ? -1 : report.copiesStored;
}

int splitRows()
{
    // & binds tighter than <>, so this tests the one bit and counts a row whatever other bits it
    // has set.
    DBStatement st(gDBAccess->handle(),
                   QStringLiteral("SELECT COUNT(*) FROM syncnote_google WHERE useridx = 1 AND belocalupdated & ? <> 0"));
    st.bindInt(1, SyncBits::RollCopy);
    return st.next() ? st.columnInt(0) : -1;
}

QStringList contents()
{
    QStringList notes;
    {
        // The left join keeps notes that have no folder; their line starts with the slash, as in
        // "/Milk: Milk|2 litres" for a text of two lines.
        DBStatement st(gDBAccess->handle(),
                       QStringLiteral("SELECT IFNULL(f.title, ''), n.title, IFNULL(n.text, '') FROM note n "
                                      "LEFT JOIN notefolder f ON f.idx = n.folderidx"));
        while (st.next()) {
            QString text = st.columnText(2);
            text.replace(QLatin1Char('\n'), QLatin1Char('|'));
            notes.append(st.columnText(0) + QLatin1Char('/') + st.columnText(1) + QStringLiteral(": ") + text);
        }
    }
    QStringList folders;
    {
        DBStatement st(gDBAccess->handle(), QStringLiteral("SELECT title, sync FROM notefolder"));
        while (st.next())
            folders.append(QStringLiteral("[folder] ") + st.columnText(0)
                           + (st.columnInt(1) == 0 ? QStringLiteral(" (sync off)") : QString()));
    }
    // The queries set no order, so sorting is what makes the dumps of two stores comparable. Each
    // list is sorted by itself to keep the folders after the notes.
    std::sort(notes.begin(), notes.end());
    std::sort(folders.begin(), folders.end());
    return notes + folders;
}

} // namespace PeerNotes
