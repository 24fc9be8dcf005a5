// Sync bookkeeping rows: writes, account-wide resets, counts, the server-side
// tag rename and the folder list of the settings note. Lookups are in
// DBAccess_SyncLookups.cpp.

#include "store/DBAccess.h"

#include "store/DBStatement.h"
#include "store/SyncBits.h"
#include "store/SyncRowSql.h"

#include <sqlite3.h>

using namespace SyncRowSql;

namespace {

// True when an insert ran and produced a positive row id; stores it in *idx.
bool insertedRow(sqlite3* db, DBStatement& st, int* idx)
{
    // A failed run has to stop here. sqlite3_last_insert_rowid reports the connection's last
    // successful insert, so reading it anyway would give this row the id of an earlier one.
    if (!st.run())
        return false;
    // The value belongs to the connection, not to this statement. The insert methods therefore
    // hold mutex_ from the run to this read; another insert in between would hand over its own id.
    // Storing it as idx relies on idx being the table's rowid.
    const sqlite3_int64 rowid = sqlite3_last_insert_rowid(db);
    if (rowid <= 0)
        return false;
    *idx = int(rowid);
    return true;
}

// True when the statement ran and matched at least one row. SQLite counts rows that the WHERE
// selects, so an update writing the values already there still succeeds, while an idx that is not
// in the table gives 0 and so false.
bool changedRows(sqlite3* db, DBStatement& st)
{
    return st.run() && sqlite3_changes(db) > 0;
}

} // namespace

// ---- Row writes -------------------------------------------------------------
//
// Insert and update share the column order, so each kind binds its fields once;
// the update then binds idx after them.

namespace {

// Binds in the column order of kFolderInsert and kFolderUpdate and returns the last parameter
// number used, from which updateRow places idx. A new column has to go into both statements, this
// chain and the return value together. The title has no column here, so a title set on the object
// is not written.
int bindFields(DBStatement& st, const Data_SyncFolder& f)
{
    st.bindText(1, f.servfolderid())
        .bindInt(2, f.localfolderid())
        .bindDouble(3, f.servupdate())
        .bindDouble(4, f.localupdate())
        .bindInt(5, f.beLUpdated())
        .bindInt(6, f.beSUpdated())
        .bindInt(7, f.dosync() ? 1 : 0)
        .bindInt(8, f.useridx());
    return 8;
}

// Same contract as the folder overload, with nine fields. The two parent ids sit between the
// update times and the change masks, so the numbers do not line up with those of the other kinds.
int bindFields(DBStatement& st, const Data_SyncNote& n)
{
    st.bindText(1, n.servnoteid())
        .bindInt(2, n.localnoteid())
        .bindDouble(3, n.servupdate())
        .bindDouble(4, n.localupdate())
        .bindText(5, n.servparentfid())
        .bindInt(6, n.localparentfid())
        .bindInt(7, n.beLUpdated())
        .bindInt(8, n.beSUpdated())
        .bindInt(9, n.useridx());
    return 9;
}

// Tags do store their name, as parameter 1, which shifts the server id to 2 and the local id to 3.
int bindFields(DBStatement& st, const Data_SyncTag& t)
{
    st.bindText(1, t.name())
        .bindText(2, t.servtagid())
        .bindInt(3, t.localtagid())
        .bindDouble(4, t.servupdate())
        .bindDouble(5, t.localupdate())
        .bindInt(6, t.beLUpdated())
        .bindInt(7, t.beSUpdated())
        .bindInt(8, t.useridx());
    return 8;
}

// %1 takes the table name, since SQLite cannot bind an identifier; the values go through the
// placeholders. Each insert lists its columns in the same order as the update below it, because
// one bindFields overload serves both.
const char* const kFolderInsert =
    "INSERT INTO %1 (servfolderid, localfolderid, servupdate, localupdate, belocalupdated, "
    "beservupdated, dosync, useridx) VALUES (?,?,?,?, ?,?,?,?)";
const char* const kFolderUpdate =
    "UPDATE %1 SET servfolderid=?,localfolderid=?,servupdate=?,localupdate=?, belocalupdated=?, "
    "beservupdated=?, dosync=?, useridx=? WHERE idx=?";
const char* const kNoteInsert =
    "INSERT INTO %1 (servnoteid, localnoteid, servupdate, localupdate, servparentfid, localparentfid, "
    "belocalupdated, beservupdated,useridx) VALUES (?,?,?,?,?,?, ?,?,?)";
const char* const kNoteUpdate =
    "UPDATE %1 SET servnoteid=?,localnoteid=?,servupdate=?,localupdate=?,servparentfid=?,localparentfid=?, "
    "belocalupdated=?, beservupdated=?, useridx=? WHERE idx=?";
const char* const kTagInsert =
    "INSERT INTO %1 (name, servtagid, localtagid, servupdate, localupdate, belocalupdated, "
    "beservupdated, useridx) VALUES (?,?,?,?,?,?,?,?)";
const char* const kTagUpdate =
    "UPDATE %1 SET name=?, servtagid=?,localtagid=?,servupdate=?,localupdate=?, "
    "belocalupdated=?, beservupdated=?, useridx=? WHERE idx=?";

// Inserts the row; on success stores the new idx in the row and returns true.
template <typename Row>
bool insertRow(sqlite3* db, const QString& table, const char* sql, Row& row)
{
    // The type of row picks the bindFields overload, but nothing ties sql to that type. A
    // statement of another kind would compile and put values in the wrong columns.
    DBStatement st(db, QString::fromLatin1(sql).arg(table));
    bindFields(st, row);
    int idx = -1;
    if (!insertedRow(db, st, &idx))
        return false;
    // Set only on success. After a failed insert the row keeps the idx it came with, and that is
    // the idx the callers' fallback update looks for.
    row.setIdx(idx);
    return true;
}

// Rewrites every bound column of the row with this idx, so the caller must pass a fully loaded
// object; a field left at its default replaces the stored value.
template <typename Row>
bool updateRow(sqlite3* db, const QString& table, const char* sql, const Row& row)
{
    DBStatement st(db, QString::fromLatin1(sql).arg(table));
    // idx follows the shared fields: a folder or tag binds 8, so idx is parameter 9; a note binds
    // 9, so it is parameter 10.
    st.bindInt(bindFields(st, row) + 1, row.idx());
    return changedRows(db, st);
}

// Succeeds when the statement runs, even if no row had this idx, so deleting twice is not an
// error; updateRow, by contrast, fails on a missing row.
bool deleteRow(sqlite3* db, const QString& table, int idx)
{
    // Covers sites without a table for this kind, which is why the delete methods below do not
    // test the table name themselves.
    if (table.isEmpty() || idx < 1)
        return false;
    DBStatement st(db, QStringLiteral("DELETE FROM %1 WHERE idx=?").arg(table));
    st.bindInt(1, idx);
    return st.run();
}

// Only the note service keeps tag rows. Any other site gets an empty name, which makes the tag
// writes return false.
QString tagTable(int syncsite)
{
    return syncsite == SyncSite::NoteService ? QStringLiteral("synctag_ever") : QString();
}

} // namespace

// On success folder carries its new idx. If the insert fails, the same object is written as an
// update, which helps only when its idx already names a stored row; otherwise the result is false.
bool DBAccess::insertSyncFolder(Data_SyncFolder& folder, int syncsite)
{
    const QString table = folderTable(syncsite);
    if (table.isEmpty())
        return false;
    // Stays held through the fallback, and updateSyncFolder locks mutex_ again, so the mutex has
    // to be recursive. The note and tag inserts depend on this too.
    QMutexLocker lock(&mutex_);
    return insertRow(db_, table, kFolderInsert, folder) || updateSyncFolder(folder, syncsite);
}

bool DBAccess::updateSyncFolder(const Data_SyncFolder& folder, int syncsite)
{
    const QString table = folderTable(syncsite);
    if (table.isEmpty())
        return false;
    QMutexLocker lock(&mutex_);
    return updateRow(db_, table, kFolderUpdate, folder);
}

bool DBAccess::deleteSyncFolder(const Data_SyncFolder& folder, int syncsite)
{
    QMutexLocker lock(&mutex_);
    return deleteRow(db_, folderTable(syncsite), folder.idx());
}

bool DBAccess::insertSyncNote(Data_SyncNote& note, int syncsite)
{
    const QString table = noteTable(syncsite);
    if (table.isEmpty())
        return false;
    QMutexLocker lock(&mutex_);
    // Counted before the write, so failed attempts count as well, and an insert that falls back to
    // updateSyncNote adds 2. Treat the counter as a sign of activity, not as a number of rows.
    if (note.beLUpdated() & SyncBits::RollCopy)
        ++splitRowWrites_;
    return insertRow(db_, table, kNoteInsert, note) || updateSyncNote(note, syncsite);
}

bool DBAccess::updateSyncNote(const Data_SyncNote& note, int syncsite)
{
    const QString table = noteTable(syncsite);
    if (table.isEmpty())
        return false;
    QMutexLocker lock(&mutex_);
    if (note.beLUpdated() & SyncBits::RollCopy)
        ++splitRowWrites_;
    return updateRow(db_, table, kNoteUpdate, note);
}

bool DBAccess::deleteSyncNote(const Data_SyncNote& note, int syncsite)
{
    QMutexLocker lock(&mutex_);
    return deleteRow(db_, noteTable(syncsite), note.idx());
}

bool DBAccess::insertSyncTag(Data_SyncTag& tag, int syncsite)
{
    const QString table = tagTable(syncsite);
    if (table.isEmpty())
        return false;
    QMutexLocker lock(&mutex_);
    return insertRow(db_, table, kTagInsert, tag) || updateSyncTag(tag, syncsite);
}

bool DBAccess::updateSyncTag(const Data_SyncTag& tag, int syncsite)
{
    const QString table = tagTable(syncsite);
    if (table.isEmpty())
        return false;
    QMutexLocker lock(&mutex_);
    return updateRow(db_, table, kTagUpdate, tag);
}

bool DBAccess::deleteSyncTag(const Data_SyncTag& tag, int syncsite)
{
    QMutexLocker lock(&mutex_);
    return deleteRow(db_, tagTable(syncsite), tag.idx());
}

// ---- Account-wide writes ------------------------------------------------------

bool DBAccess::resetAllSyncFolderData(const Data_SyncUser& user)
{
    const QString table = folderTable(user.syncsite());
    if (table.isEmpty())
        return false;
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("UPDATE %1 SET servfolderid=?, belocalupdated=? WHERE useridx=?").arg(table));
    // The mask is replaced, not or-ed, so other pending bits are dropped. The update times, dosync
    // and the local id stay as they were. An account without rows still returns true.
    st.bindText(1, QStringLiteral("")).bindInt(2, SyncBits::Created).bindInt(3, user.useridx());
    return st.run();
}

bool DBAccess::resetAllSyncNoteData(const Data_SyncUser& user)
{
    const QString table = noteTable(user.syncsite());
    if (table.isEmpty())
        return false;
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral(
        "UPDATE %1 SET servparentfid=?, servnoteid=?, belocalupdated=? WHERE useridx=?").arg(table));
    // The parent's server id is cleared along with the note's own, because the folder reset that
    // syncAllResetData runs first has dropped the ids these values pointed to.
    st.bindText(1, QStringLiteral(""))
        .bindText(2, QStringLiteral(""))
        .bindInt(3, SyncBits::Created)
        .bindInt(4, user.useridx());
    return st.run();
}

bool DBAccess::updateAllSyncNoteWithLocalFolderId(int localFolderIdx, const QString& serverFid,
                                                  const Data_SyncUser& user)
{
    const QString table = noteTable(user.syncsite());
    if (table.isEmpty())
        return false;
    QMutexLocker lock(&mutex_);
    // The server folder id belongs to this account's server; other accounts'
    // rows must keep theirs.
    DBStatement st(db_, QStringLiteral(
        "UPDATE %1 SET servparentfid=? WHERE localparentfid=? AND useridx=?").arg(table));
    // Only the parent id changes; the notes' pending bits stay. A folder without notes in this
    // account still returns true.
    st.bindText(1, serverFid).bindInt(2, localFolderIdx).bindInt(3, user.useridx());
    return st.run();
}

// ---- Pending-change counts ------------------------------------------------------

int DBAccess::getFolderSyncCount(const Data_SyncUser& user)
{
    const QString table = folderTable(user.syncsite());
    if (table.isEmpty())
        return 0;
    QMutexLocker lock(&mutex_);
    // The LEFT JOIN keeps rows whose folder is gone, with f.type NULL. For such a row mask 4
    // counts and mask 2 does not. With the folder present, a row for folder 7 counts with any
    // nonzero mask, or with mask 0 if dosync is 1 and it has no server id. Folder 0 needs bit 1
    // once its mask is nonzero: 3 counts, 2 does not.
    DBStatement st(db_, QStringLiteral(
        "SELECT count(*) FROM %1 AS s LEFT JOIN notefolder AS f ON f.idx = s.localfolderid "
        // A folder deleted here has no folder row left; its deletion still waits.
        "WHERE s.useridx=? AND (f.type >= 0 OR (f.idx IS NULL AND (s.belocalupdated & 4))) AND ("
        " (s.localfolderid != 0 AND s.belocalupdated != 0)"
        " OR (s.dosync = 1 AND s.belocalupdated = 0 AND IFNULL(s.servfolderid,'') = '' AND f.type > -2)"
        " OR (s.localfolderid = 0 AND (s.belocalupdated & 1)))").arg(table));
    st.bindInt(1, user.useridx());
    // count(*) yields one row even when nothing matches, so the 0 here stands for a query that
    // failed; callers cannot tell it from no changes.
    return st.next() ? st.columnInt(0) : 0;
}

int DBAccess::getNoteSyncCount(const Data_SyncUser& user)
{
    // Both names come from the same site, so notes are joined to that site's folder rows. It is an
    // inner join: a note whose parent has no folder row for this account is not counted, whatever
    // its mask.
    const QString notes = noteTable(user.syncsite());
    const QString folders = folderTable(user.syncsite());
    if (notes.isEmpty())
        return 0;
    QMutexLocker lock(&mutex_);
    // Paired with the folder rows of the same account only: pairing with every
    // account's rows would count each note once per account. The row kept for
    // a note deleted before its first upload sends nothing and is no change.
    DBStatement st(db_, QStringLiteral(
        "SELECT count(*) FROM %1 AS n JOIN %2 AS f ON f.localfolderid = n.localparentfid AND f.useridx = n.useridx "
        "WHERE n.useridx=? AND n.localparentfid >= 0 "
        "AND NOT ((IFNULL(n.belocalupdated,0) & 4) AND IFNULL(n.servnoteid,'') = '') AND ("
        " (f.dosync = 1 AND n.belocalupdated != 0)"
        " OR (n.belocalupdated & 16)"
        " OR (f.dosync = 1 AND n.belocalupdated = 0 AND IFNULL(n.servnoteid,'') = '')"
        " OR (f.dosync = 1 AND n.belocalupdated = 0 AND IFNULL(n.servparentfid,'') = ''))").arg(notes, folders));
    // In a folder with dosync 0, a note with mask 16 counts and one with mask 2 does not. With
    // dosync 1 any nonzero mask counts, and so does mask 0 while either the note's or its parent's
    // server id is missing. Mask 4 without a server id is left out first, even combined with 16.
    st.bindInt(1, user.useridx());
    return st.next() ? st.columnInt(0) : 0;
}

int DBAccess::getTagSyncCount(const Data_SyncUser& user)
{
    if (user.syncsite() != SyncSite::NoteService)
        return 0;
    QMutexLocker lock(&mutex_);
    // Goes by the mask alone: bits 1, 2 and 4 count, so 3 counts once and 16 not at all. Unlike
    // the folder and note counts, a missing server id is not considered.
    DBStatement st(db_, QStringLiteral(
        "SELECT count(*) FROM synctag_ever WHERE useridx = ? AND "
        "((belocalupdated & 4) OR (belocalupdated & 1) OR (belocalupdated & 2))"));
    st.bindInt(1, user.useridx());
    return st.next() ? st.columnInt(0) : 0;
}

// ---- Server-side tag changes -------------------------------------------------------

bool DBAccess::renameTagFromServer(const QString& servtagid, const QString& newName, const QString& oldName,
                                   int useridx)
{
    QMutexLocker lock(&mutex_);
    // Translates the server's id into this account's local tag id. Without a bookkeeping row there
    // is nothing to rename, and both tables stay untouched.
    const auto row = getTagFromSyncDBByServerTagGuid(servtagid, useridx);
    if (!row)
        return false;
    DBStatement tag(db_, QStringLiteral("UPDATE taglist SET tag=? WHERE idx=?"));
    tag.bindText(1, newName).bindInt(2, row->localtagid());
    bool ok = tag.run();
    // LIKE keeps the case-blind match of tag names; the old name's own % and _
    // are escaped so that they do not rename other tags' folder uses.
    DBStatement folders(db_, QStringLiteral("UPDATE foldertaglist SET tag=? WHERE tag LIKE ? ESCAPE '\\'"));
    // Folder uses are stored by name, not by id, so oldName must be the name they still carry.
    // SQLite's LIKE ignores case for ASCII letters only by default.
    folders.bindText(1, newName).bindText(2, likeLiteral(oldName));
    // run() stands before && so that the folder uses are updated even when the tag update failed;
    // swapping the operands would skip it.
    ok = folders.run() && ok;
    return ok;
}

// Builds "id|name" pairs in the order of servtagids. Local tags 7 "work" and 12 "home" give
// "00007|work|00012|home"; an empty list, or one with no known ids, gives an empty string.
QString DBAccess::tagInfoTextForServerTags(const QStringList& servtagids, int useridx)
{
    const QHash<QString, Data_SyncTag> rows = getTagListDicFromSyncDB(useridx);
    QStringList pairs;
    for (const QString& id : servtagids) {
        const auto it = rows.constFind(id);
        // Skips ids this account has no row for and rows not tied to a local tag, so the result
        // can hold fewer pairs than ids passed in.
        if (it == rows.constEnd() || it->localtagid() == -1)
            continue;
        pairs << QString::asprintf("%05d|", it->localtagid()) + it->name();
    }
    return pairs.join(QLatin1Char('|'));
}

// ---- Folder list of the settings note ------------------------------------------------

QList<Data_Folder> DBAccess::getFolderListForSync()
{
    QMutexLocker lock(&mutex_);
    return readFolderListForSync(db_);
}

// Works on the handle it is given and takes no lock, so the caller has to guard that connection,
// as getFolderListForSync does with mutex_.
QList<Data_Folder> DBAccess::readFolderListForSync(sqlite3* db)
{
    QList<Data_Folder> list;
    // Columns are read by name below, so SELECT * does not depend on their order in the table.
    DBStatement st(db, QStringLiteral("SELECT * FROM notefolder ORDER BY orderidx ASC"));
    while (st.next()) {
        const int type = st.intNamed("type");
        if (type < 0)
            continue;
        Data_Folder f;
        f.setType(type);
        f.setFilter(st.intNamed("calfilter"));
        f.setIdx(st.intNamed("idx"));
        // A missing column or a NULL becomes nullopt, which keeps "no date" apart from a stored
        // date of 0.
        const int regdate = st.columnIndex("regdate");
        f.setRegdate(regdate < 0 || st.columnIsNull(regdate) ? std::nullopt
                                                             : std::optional<double>(st.columnDouble(regdate)));
        f.setTitle(st.textNamed("title"));
        f.setItemcount(st.intNamed("itemcount"));
        f.setIconidx(st.intNamed("iconidx"));
        f.setOrderidx(st.intNamed("orderidx"));
        f.setFontidx(st.intNamed("fontidx"));
        f.setBgidx(st.intNamed("bgidx"));
        f.setListviewmode(st.intNamed("listviewmode"));
        f.setListorder(st.intNamed("listorder"));
        f.setListorder2(st.intNamed("listorder2"));
        f.setThemetype(st.intNamed("themetype"));
        f.setDefaultCalendar(st.textNamed("defaultcalendar"));
        f.setDefaultReminderList(st.textNamed("defaultreminderlist"));
        f.setThemeidx(st.intNamed("theme"));
        f.setSync(st.intNamed("sync") != 0);
        f.setLock(st.intNamed("lock") != 0);
        const int fontsize = st.intNamed("fontsize");
        // A stored size of 0 means none was chosen and is replaced by 16; other values pass
        // unchanged.
        f.setFontsize(fontsize == 0 ? 16 : fontsize);
        list.append(f);
    }
    return list;
}

// ---- Indexes ---------------------------------------------------------------------------

bool DBAccess::ensureSyncRowIndexes()
{
    // Can run repeatedly, since existing indexes are left alone. IF NOT EXISTS compares only the
    // name, so a changed definition needs a new name or a drop first; otherwise stores that have
    // the old index keep it.
    QMutexLocker lock(&mutex_);
    // The engines look notes up by server id once per server change; without
    // these a large store scans the whole table for each one.
    bool ok = exec(QStringLiteral("CREATE INDEX IF NOT EXISTS syncnote_ever_servnoteid ON syncnote_ever (servnoteid)"));
    // exec comes before && ok so that each index is attempted even if an earlier one failed; the
    // result is true only when all succeeded.
    ok = exec(QStringLiteral("CREATE INDEX IF NOT EXISTS syncnote_google_servnoteid ON syncnote_google (servnoteid)")) && ok;
    // Each note a Drive run brings down is checked against the few split
    // to-dos (bit 64); the expression matches getNoteListDivideCreatedSyncDB's.
    ok = exec(QStringLiteral("CREATE INDEX IF NOT EXISTS syncnote_google_split ON syncnote_google (useridx) "
                             "WHERE (belocalupdated & 64) != 0")) && ok;
    return ok;
}
