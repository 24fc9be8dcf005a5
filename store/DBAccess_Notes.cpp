// Note rows: insert, the two updates, reading one note back, the summary.

#include "store/DBAccess.h"

#include "model/settingsblock/SettingsBlock.h"
#include "store/DBStatement.h"
#include "store/StoreAlarmPlans.h"
#include "store/StoreError.h"
#include "store/StoreChange.h"
#include "store/SyncBits.h"

#include <sqlite3.h>

namespace {

constexpr int kSummaryLength = 90;

double secondsOf(const NoteDate& date)
{
    return date ? *date : 0.0;
}

// The creation date the row takes: createdate when set and not 0, else regdate.
double storedCreatedate(const Data_Note& note)
{
    if (note.createdate() && *note.createdate() != 0.0)
        return *note.createdate();
    return secondsOf(note.regdate());
}

// Binds the columns shared by the insert and both updates, from title on, in
// the statements' order, leaving out text and summary when withText is false.
// Returns the next free parameter index.
int bindNoteColumns(DBStatement& st, const Data_Note& note, int folderidx, bool withText, const QString& text)
{
    int i = 1;
    st.bindText(i++, note.title());
    st.bindInt(i++, folderidx);
    st.bindDouble(i++, secondsOf(note.regdate()));
    if (withText) {
        st.bindText(i++, text);
        st.bindText(i++, note.summary());
    }
    st.bindInt(i++, note.fontidx());
    st.bindInt(i++, note.fontsize());
    st.bindInt(i++, note.bgidx());
    st.bindInt(i++, note.settitle());
    st.bindDouble(i++, storedCreatedate(note));
    st.bindDouble(i++, secondsOf(note.duedate()));
    st.bindInt(i++, note.notetype());
    st.bindInt(i++, note.priority());
    st.bindInt(i++, note.checked());
    st.bindInt(i++, note.status());
    st.bindInt(i++, note.nodate());
    st.bindInt(i++, note.editlock());
    st.bindInt(i++, note.html());
    st.bindInt(i++, note.repeatmode());
    for (int day = 0; day < 7; ++day)
        st.bindInt(i++, note.repeatdayofweek(day) ? 1 : 0);
    st.bindInt(i++, note.repeatunit());
    st.bindInt(i++, note.repeatcount());
    st.bindInt(i++, note.alarm() ? 1 : 0);
    st.bindInt(i++, note.alarmvalunit());
    st.bindInt(i++, note.alarmvalcount());
    st.bindInt(i++, note.extraint1());
    st.bindInt(i++, note.extraint2());
    st.bindInt(i++, note.extraint3());
    st.bindText(i++, note.extratext3().isNull() ? QStringLiteral("") : note.extratext3());
    st.bindInt(i++, note.alarmeveryday());
    return i;
}

NoteDate dateColumn(const DBStatement& st, const char* name)
{
    const int col = st.columnIndex(name);
    if (col < 0 || st.columnIsNull(col))
        return std::nullopt;
    return st.columnDouble(col);
}

} // namespace

QString DBAccess::getSummary(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString summary = text;
    if (summary.size() > kSummaryLength) {
        int cut = kSummaryLength;
        // Never keep half of a surrogate pair.
        if (summary.at(cut - 1).isHighSurrogate() && summary.at(cut).isLowSurrogate())
            --cut;
        summary.truncate(cut);
    }
    if (platformVersion >= 7.0)
        summary.remove(QChar(0xFFFC));
    return summary;
}

int DBAccess::noteCountOfFolder(int folderIdx)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("SELECT count(*) FROM note WHERE folderidx=?"));
    st.bindInt(1, folderIdx);
    return st.next() ? st.columnInt(0) : -1;
}

bool DBAccess::writeFolderItemCount(int folderIdx, int count)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("UPDATE notefolder SET itemcount=? WHERE idx=?"));
    st.bindInt(1, count).bindInt(2, folderIdx);
    return st.run();
}

bool DBAccess::countOneMoreInFolder(int folderIdx)
{
    // One more row than before (the new row is already in): no count over the
    // folder's notes, which a roll-forward or a restore would pay for every
    // note it adds. An unknown count is counted; moves and deletions count afresh.
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("UPDATE notefolder SET itemcount=CASE WHEN itemcount>=0 THEN itemcount+1 "
                                       "ELSE (SELECT count(*) FROM note WHERE folderidx=?1) END WHERE idx=?1"));
    st.bindInt(1, folderIdx);
    return st.run();
}

std::optional<Data_Note> DBAccess::insertNoteWithNoteData(Data_Note& note, const QString& text,
                                                          const QString& summarySource)
{
    return insertNote(note, text, summarySource, true);
}

std::optional<Data_Note> DBAccess::insertNoteWithNoteDataForSync(Data_Note& note, const QString& text,
                                                                 const QString& summarySource)
{
    return insertNote(note, text, summarySource, false);
}

std::optional<Data_Note> DBAccess::insertNote(Data_Note& note, const QString& text, const QString& summarySource,
                                              bool withSyncRows)
{
    QMutexLocker lock(&mutex_);
    // The row, its count, its tags and its sync rows are one change (and one
    // commit instead of one per statement).
    StoreChange atomic(*this, "note_insert");
    if (!atomic.started())
        return std::nullopt;
    // Any write of the change that fails (count, tags, sync rows) fails it
    // all: the helpers below do not all say so themselves.
    const StoreErrorCheck failedWrite;
    note.setSummary(getSummary(summarySource));
    const int storedFolder = note.folderidx() < 0 ? 0 : note.folderidx();
    int newIdx = 0;
    {
        DBStatement st(db_, QStringLiteral(
            "INSERT INTO note (title, folderidx, regdate, text, summary, fontidx, fontsize, bgidx,settitle,"
            "createdate,duedate,notetype,priority,checked,status,nodate,editlock,html,repeatmode,"
            "repeatdayofweek0,repeatdayofweek1,repeatdayofweek2,repeatdayofweek3,repeatdayofweek4,"
            "repeatdayofweek5,repeatdayofweek6,repeatunit,repeatcount,alarm ,alarmvalunit ,alarmvalcount, "
            "extraint1, extraint2,extraint3,extratext3,alarmeveryday) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        bindNoteColumns(st, note, storedFolder, true, text);
        if (!st.run())
            return std::nullopt;
        newIdx = int(sqlite3_last_insert_rowid(db_));
    }
    if (newIdx <= 0)
        return std::nullopt;

    // Only real folders have a row to hold a count (0 and the virtual
    // folders have none).
    if (note.folderidx() > 0)
        countOneMoreInFolder(note.folderidx());
    note.setIdx(newIdx);
    StoreAlarmPlans::written(*this, newIdx, false, note.alarm());
    note.setTags(updateTagsByNoteIdx(note, -1));

    if (withSyncRows) {
        for (const Data_SyncUser& user : getUsers()) {
            Data_SyncNote row;
            row.setTitle(note.title());
            row.setLocalnoteid(newIdx);
            row.setLocalupdate(secondsOf(note.createdate()));
            // The folder the row really holds: the engines look the parent's
            // sync row up by this value, and virtual folders have none.
            row.setLocalparentfid(storedFolder);
            row.addBeLUpdated(SyncBits::Created);
            row.setBeSUpdated(0);
            row.setUseridx(user.useridx());
            if (!insertSyncNote(row, user.syncsite()))
                return std::nullopt;   // rolls back
        }
    }
    std::optional<Data_Note> stored = getNoteWithIdx(newIdx);
    if (failedWrite.failed() || !atomic.commit())
        return std::nullopt;
    return stored;
}

bool DBAccess::updateNoteWithNoteDataAndText(Data_Note& note, const QString& text, const QString& summarySource,
                                             bool fromsync)
{
    QMutexLocker lock(&mutex_);
    note.setSummary(getSummary(summarySource));
    return updateNote(note, true, text, fromsync);
}

bool DBAccess::updateNoteWithNoteData(Data_Note& note, bool fromsync)
{
    QMutexLocker lock(&mutex_);
    return updateNote(note, false, QString(), fromsync);
}

bool DBAccess::updateNote(Data_Note& note, bool withText, const QString& text, bool fromsync)
{
    // One change: when the row cannot be written, the counts, tags and sync
    // marks stay as they were too.
    StoreChange atomic(*this, "note_update");
    if (!atomic.started())
        return false;
    const StoreErrorCheck failedWrite;   // as in insertNote
    if (!note.createdate() || *note.createdate() == 0.0)
        note.setCreatedate(note.regdate());

    int previousFolder = 0;
    bool previousAlarm = false;
    {
        DBStatement st(db_, QStringLiteral("SELECT folderidx, alarm FROM note WHERE idx=?"));
        st.bindInt(1, note.idx());
        if (st.next()) {
            previousFolder = st.columnInt(0);
            previousAlarm = st.columnInt(1) != 0;
        }
    }
    const bool moved = note.folderidx() != previousFolder;
    if (moved) {
        // Counted before the row changes: the old folder loses one, the new
        // gains one. Folder 0 and the virtual folders have no row to count in.
        if (previousFolder > 0) {
            const int oldCount = noteCountOfFolder(previousFolder);
            writeFolderItemCount(previousFolder, oldCount < 0 ? -1 : oldCount - 1);
        }
        if (note.folderidx() > 0) {
            const int newCount = noteCountOfFolder(note.folderidx());
            writeFolderItemCount(note.folderidx(), newCount < 0 ? 1 : newCount + 1);
        }
    }

    note.setTags(updateTagsByNoteIdx(note, previousFolder));

    bool written = false;
    {
        const QString sql = withText
            ? QStringLiteral(
                  "UPDATE note SET title= ?, folderidx= ? ,regdate= ? ,text= ? ,summary= ? ,fontidx= ? ,fontsize= ? ,"
                  "bgidx= ? ,settitle= ?, createdate=?, duedate=?,notetype=?,priority=?,checked=?,status=?,nodate=?,"
                  "editlock=?,html=?,repeatmode=?,repeatdayofweek0=?,repeatdayofweek1=?,repeatdayofweek2=?,"
                  "repeatdayofweek3=?,repeatdayofweek4=?,repeatdayofweek5=?,repeatdayofweek6=?,repeatunit=?,"
                  "repeatcount=?, alarm=? ,alarmvalunit=? ,alarmvalcount=?, extraint1=?, extraint2=?,extraint3=?, "
                  "extratext3=?, alarmeveryday=? WHERE idx= ? ")
            : QStringLiteral(
                  "UPDATE note SET title= ? ,folderidx= ? ,regdate= ? ,fontidx= ? ,fontsize= ? ,bgidx= ? ,settitle= ?, "
                  "createdate=?, duedate=?,notetype=?,priority=?,checked=?,status=?,nodate=?,editlock=?,html=?,"
                  "repeatmode=?,repeatdayofweek0=?,repeatdayofweek1=?,repeatdayofweek2=?,repeatdayofweek3=?,"
                  "repeatdayofweek4=?,repeatdayofweek5=?,repeatdayofweek6=?,repeatunit=?,repeatcount=?, alarm=? ,"
                  "alarmvalunit=? ,alarmvalcount=?, extraint1=?, extraint2=?,extraint3=?, extratext3=?, "
                  "alarmeveryday=?  WHERE idx= ? ");
        DBStatement st(db_, sql);
        const int last = bindNoteColumns(st, note, note.folderidx(), withText, text);
        st.bindInt(last, note.idx());
        written = st.run();
    }
    if (!written) {
        atomic.rollback();
        return false;
    }
    StoreAlarmPlans::written(*this, note.idx(), previousAlarm, note.alarm());

    if (!fromsync) {
        const int bits = moved ? (SyncBits::Changed | SyncBits::Moved) : SyncBits::Changed;
        for (const Data_SyncUser& user : getUsers()) {
            std::optional<Data_SyncNote> row = getNoteFromSyncDBByLocalNoteIdxWithoutDeleted(note.idx(), user);
            if (!row)
                continue;
            row->addBeLUpdated(bits);
            row->setLocalparentfid(note.folderidx());
            if (!updateSyncNote(*row, user.syncsite()))
                return false;   // rolls back
        }
    }
    if (failedWrite.failed())
        return false;   // rolls back
    return atomic.commit();
}

bool DBAccess::noteExists(int idx)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("SELECT 1 FROM note WHERE idx=?"));
    st.bindInt(1, idx);
    return st.next();
}

std::optional<bool> DBAccess::noteExistsIfFree(int idx)
{
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return std::nullopt;
    return noteExists(idx);
}

std::optional<Data_Note> DBAccess::getNoteWithIdx(int idx)
{
    QMutexLocker lock(&mutex_);
    return readNoteRow(db_, idx);
}

std::optional<Data_Note> DBAccess::readNoteRow(sqlite3* db, int idx)
{
    DBStatement st(db, QStringLiteral(
        "SELECT title, summary, folderidx, regdate, fontidx, fontsize, bgidx, settitle, createdate, duedate,"
        "notetype,priority,checked,status,nodate,editlock,html,repeatmode,repeatdayofweek0,repeatdayofweek1,"
        "repeatdayofweek2,repeatdayofweek3,repeatdayofweek4,repeatdayofweek5,repeatdayofweek6,repeatunit,"
        "repeatcount, alarm, alarmvalunit, alarmvalcount, tagids, extraint1, extraint2,extraint3, extratext3, "
        "alarmeveryday FROM note WHERE idx=?"));
    st.bindInt(1, idx);
    if (!st.next())
        return std::nullopt;
    Data_Note note;
    note.setIdx(idx);
    note.setTitle(st.textNamed("title"));
    note.setSummary(st.textNamed("summary"));
    note.setFolderidx(st.intNamed("folderidx"));
    note.setRegdate(dateColumn(st, "regdate"));
    note.setFontidx(st.intNamed("fontidx"));
    note.setFontsize(st.intNamed("fontsize"));
    note.setBgidx(st.intNamed("bgidx"));
    note.setSettitle(st.intNamed("settitle"));
    note.setCreatedate(dateColumn(st, "createdate"));
    note.setDuedate(dateColumn(st, "duedate"));
    note.setValueForName(QStringLiteral("notetype"), QString::number(st.intNamed("notetype")));
    note.setPriority(st.intNamed("priority"));
    note.setChecked(st.intNamed("checked"));
    note.setStatus(st.intNamed("status"));
    note.setNodate(st.intNamed("nodate"));
    note.setEditlock(st.intNamed("editlock"));
    note.setHtml(st.intNamed("html"));
    note.setRepeatmode(st.intNamed("repeatmode"));
    static const char* const days[7] = {"repeatdayofweek0", "repeatdayofweek1", "repeatdayofweek2",
                                        "repeatdayofweek3", "repeatdayofweek4", "repeatdayofweek5",
                                        "repeatdayofweek6"};
    for (int day = 0; day < 7; ++day)
        note.setRepeatdayofweek(day, st.intNamed(days[day]) != 0);
    note.setRepeatunit(st.intNamed("repeatunit"));
    note.setRepeatcount(st.intNamed("repeatcount"));
    note.setAlarm(st.intNamed("alarm") == 1);
    note.setAlarmvalunit(st.intNamed("alarmvalunit"));
    note.setAlarmvalcount(st.intNamed("alarmvalcount"));
    const QString tagids = st.textNamed("tagids");
    if (!tagids.isEmpty())
        note.setTags(tagids);
    note.setExtraint1(st.intNamed("extraint1"));
    note.setExtraint2(st.intNamed("extraint2"));
    note.setExtraint3(st.intNamed("extraint3"));
    const QString extratext3 = st.textNamed("extratext3");
    if (!extratext3.isEmpty())
        note.setExtratext3(extratext3);
    note.setAlarmeveryday(st.intNamed("alarmeveryday"));
    return note;
}

int DBAccess::findNoteWithTitle(const QString& title, const QString& text)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("SELECT idx FROM note WHERE title=? AND text=?"));
    st.bindText(1, title).bindText(2, text);
    return st.next() ? st.columnInt(0) : -1;
}

bool DBAccess::ensureNoteIndexes()
{
    QMutexLocker lock(&mutex_);
    bool ok = exec(QStringLiteral("CREATE INDEX IF NOT EXISTS note_folderidx ON note (folderidx)"));
    // Every note update and deletion finds the note's sync rows by localnoteid.
    // The restore looks every archived note up by title (findNoteWithTitle).
    ok = exec(QStringLiteral("CREATE INDEX IF NOT EXISTS note_title ON note (title)")) && ok;
    ok = exec(QStringLiteral("CREATE INDEX IF NOT EXISTS syncnote_ever_localnoteid ON syncnote_ever (localnoteid)")) && ok;
    ok = exec(QStringLiteral("CREATE INDEX IF NOT EXISTS syncnote_google_localnoteid ON syncnote_google (localnoteid)")) && ok;
    // A note's tags are found by name, in taglist and in its folder's rows of
    // foldertaglist (a restore writes thousands). NOCASE, as every tag lookup
    // compares names ("tag = ? COLLATE NOCASE"): only such an index answers them.
    ok = exec(QStringLiteral("CREATE INDEX IF NOT EXISTS taglist_tag ON taglist (tag COLLATE NOCASE)")) && ok;
    ok = exec(QStringLiteral("CREATE INDEX IF NOT EXISTS foldertaglist_tag ON foldertaglist (tag COLLATE NOCASE, folderidx)"))
      && ok;
    return ok;
}
