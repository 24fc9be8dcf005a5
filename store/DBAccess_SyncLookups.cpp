// Lookups of the sync bookkeeping rows. Every key is bound; rows come in
// table order (ascending idx).

#include "store/DBAccess.h"

#include "store/DBStatement.h"
#include "store/SyncRowSql.h"

#include <QStringList>
#include <QVariant>

using namespace SyncRowSql;

namespace {

// The conditions of one lookup and the values bound to them, in order.
class Where {
public:
    // The conditions are joined with AND, so one that contains an OR must bring its own
    // parentheses, as in getTagListFromWillSyncDB.
    Where& add(const QString& condition)
    {
        parts_ << condition;
        return *this;
    }
    // The condition must hold exactly one "?", because bind() numbers the values in the order they
    // were added.
    Where& add(const QString& condition, const QVariant& value)
    {
        parts_ << condition;
        values_ << value;
        return *this;
    }
    // A server id key; the empty key also finds rows whose id is NULL, which
    // is how rows written before this store may mark "never uploaded".
    Where& serverId(const char* column, const QString& key)
    {
        // A plain comparison with '' would miss the NULL rows, since NULL equals nothing in SQL.
        // This form has no "?", so no value is added for it. The column name is pasted into the
        // statement and must be a fixed name from the code.
        if (key.isEmpty())
            return add(QStringLiteral("IFNULL(%1,'')=''").arg(QLatin1String(column)));
        return add(QLatin1String(column) + QStringLiteral("=?"), key);
    }
    // The account's rows; with everyWhenZero, useridx 0 means every account.
    Where& account(int useridx, bool everyWhenZero = false)
    {
        // Without everyWhenZero, 0 is compared like any other number and finds just the rows whose
        // useridx is 0.
        if (everyWhenZero && useridx == 0)
            return *this;
        return add(QStringLiteral("useridx=?"), useridx);
    }

    // Adding localnoteid=? with 7 and then account(2) gives " WHERE localnoteid=? AND useridx=?"
    // with the values 7 and 2. No conditions at all select the whole table.
    QString sql() const
    {
        return parts_.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts_.join(QStringLiteral(" AND "));
    }
    // Parameters count from 1, so the statement must have no other "?" before the WHERE. Only
    // strings and ints are told apart; a value of another type would go through toInt().
    void bind(DBStatement& st) const
    {
        for (int i = 0; i < values_.size(); ++i) {
            if (values_[i].typeId() == QMetaType::QString)
                st.bindText(i + 1, values_[i].toString());
            else
                st.bindInt(i + 1, values_[i].toInt());
        }
    }

private:
    // The lists can differ in length, as some conditions carry no value; value n belongs to the
    // nth "?", not to the nth condition.
    QStringList parts_;
    QVariantList values_;
};

// The columns and the read function belong together: read has to find in the row what it takes
// from it. With firstOnly the row with the lowest idx is the one returned.
template <class Row>
QList<Row> selectRows(sqlite3* db, const char* columns, const QString& table, const Where& where,
                      Row (*read)(const DBStatement&), bool firstOnly = false)
{
    QList<Row> rows;
    // Without a table name there is no statement to build, so the answer is simply no rows.
    if (table.isEmpty())
        return rows;
    // All four parts go into one arg() call, which fills the markers in a single pass; a percent
    // sign inside the conditions is not taken for another marker.
    DBStatement st(db, QStringLiteral("SELECT %1 FROM %2%3 ORDER BY idx%4")
                           .arg(QLatin1String(columns), table, where.sql(),
                                firstOnly ? QStringLiteral(" LIMIT 1") : QString()));
    where.bind(st);
    while (st.next())
        rows.append(read(st));
    return rows;
}

// Turns "no rows" into nullopt; first() must not be called on an empty list.
template <class Row>
std::optional<Row> firstRow(const QList<Row>& rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// The sync site picks the table, so rows of different sites are never mixed in one answer.
QList<Data_SyncFolder> folders(sqlite3* db, int syncsite, const Where& where, bool firstOnly = false)
{
    return selectRows<Data_SyncFolder>(db, kFolderColumns, folderTable(syncsite), where, readFolder, firstOnly);
}

QList<Data_SyncNote> notes(sqlite3* db, int syncsite, const Where& where, bool firstOnly = false)
{
    return selectRows<Data_SyncNote>(db, kNoteColumns, noteTable(syncsite), where, readNote, firstOnly);
}

// Tags have a single table, which is why the tag lookups below take a useridx and not a whole
// user.
QList<Data_SyncTag> tags(sqlite3* db, const Where& where, bool firstOnly = false)
{
    return selectRows<Data_SyncTag>(db, kTagColumns, QStringLiteral("synctag_ever"), where, readTag, firstOnly);
}

} // namespace

// ---- Folder rows ----------------------------------------------------------------

QList<Data_SyncFolder> DBAccess::getFolderListSyncDB(const Data_SyncUser& user)
{
    // Rows marked as deleted are included, and useridx 0 lists every account of the site.
    QMutexLocker lock(&mutex_);
    return folders(db_, user.syncsite(), Where().account(user.useridx(), true));
}

QList<Data_SyncFolder> DBAccess::getFolderListWillSyncDB(const Data_SyncUser& user)
{
    // Any bit that is set is enough, so deletions still to be sent are listed too. A NULL
    // belocalupdated does not pass the test. Here useridx 0 does not mean every account.
    QMutexLocker lock(&mutex_);
    return folders(db_, user.syncsite(), Where().add(QStringLiteral("belocalupdated != 0")).account(user.useridx()));
}

// With an empty id this lists all of the account's folder rows that have no server id yet, not
// just one.
QList<Data_SyncFolder> DBAccess::getFolderListByServerFolderIdx(const QString& servfolderid, const Data_SyncUser& user)
{
    QMutexLocker lock(&mutex_);
    return folders(db_, user.syncsite(), Where().serverId("servfolderid", servfolderid).account(user.useridx()));
}

std::optional<Data_SyncFolder> DBAccess::getFolderFromSyncDBByServerFolderIdx(const QString& servfolderid,
                                                                              const Data_SyncUser& user)
{
    QMutexLocker lock(&mutex_);
    auto row = firstRow(folders(db_, user.syncsite(),
                                Where().serverId("servfolderid", servfolderid).account(user.useridx()), true));
    // For an empty key the stored id may be NULL; the row handed back carries the key that was
    // asked for.
    if (row)
        row->setServfolderid(servfolderid);
    return row;
}

// Goes by the local folder alone, whatever the server id or the marks, so the row may be one
// marked as deleted.
std::optional<Data_SyncFolder> DBAccess::getFolderFromSyncDBByLocalFolderIdx2(int localFolderIdx,
                                                                              const Data_SyncUser& user)
{
    QMutexLocker lock(&mutex_);
    return firstRow(folders(db_, user.syncsite(),
                            Where().add(QStringLiteral("localfolderid=?"), localFolderIdx).account(user.useridx()),
                            true));
}

std::optional<Data_SyncFolder> DBAccess::getFolderFromSyncDBByLocalFolderIdx(int localFolderIdx,
                                                                             const QString& servfolderid,
                                                                             const Data_SyncUser& user)
{
    QMutexLocker lock(&mutex_);
    // Folder 5 with id "abc" must match both values and the account. Folder 0 matches by
    // localfolderid and account only, and the row then keeps the server id it has stored, as the
    // caller's is not set on it.
    Where where;
    where.add(QStringLiteral("localfolderid=?"), localFolderIdx);
    // The notes without a folder live in the server's root, whatever its id.
    if (localFolderIdx != 0)
        where.serverId("servfolderid", servfolderid);
    where.account(user.useridx());
    auto row = firstRow(folders(db_, user.syncsite(), where, true));
    if (row && localFolderIdx != 0)
        row->setServfolderid(servfolderid);
    return row;
}

// The mask tests one bit among others: a value of 3 passes, 5 (4+1) does not. A NULL value does
// not pass either. Of several matching rows the lowest idx is returned.
std::optional<Data_SyncFolder> DBAccess::getFolderFromSyncDBByLocalFolderIdxWithoutDeleted(int localFolderIdx,
                                                                                           const Data_SyncUser& user)
{
    QMutexLocker lock(&mutex_);
    return firstRow(folders(db_, user.syncsite(),
                            Where()
                                .add(QStringLiteral("localfolderid=?"), localFolderIdx)
                                .add(QStringLiteral("(belocalupdated & 4)=0"))
                                .account(user.useridx()),
                            true));
}

std::optional<Data_SyncFolder> DBAccess::getNotDeletedFolderFromSyncDBByLocalFolderIdx(int localFolderIdx,
                                                                                       const Data_SyncUser& user)
{
    QMutexLocker lock(&mutex_);
    const QList<Data_SyncFolder> rows = folders(
        db_, user.syncsite(),
        Where().add(QStringLiteral("localfolderid=?"), localFolderIdx).account(user.useridx()));
    // Walks back from the highest idx, so the newest row not marked as deleted wins. With rows 3
    // and 8 unmarked and 12 marked as deleted this gives 8, where a lookup limited to the first
    // row would stop at 3.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if ((it->beLUpdated() & SyncBits::Deleted) == 0)
            return *it;
    }
    return std::nullopt;
}

// ---- Note rows -------------------------------------------------------------------

QList<Data_SyncNote> DBAccess::getNoteListSyncDB(const Data_SyncUser& user)
{
    // As for folders, useridx 0 lists every account and rows marked as deleted are included.
    QMutexLocker lock(&mutex_);
    return notes(db_, user.syncsite(), Where().account(user.useridx(), true));
}

QList<Data_SyncNote> DBAccess::getNoteListWillSyncDB(const Data_SyncUser& user)
{
    QMutexLocker lock(&mutex_);
    return notes(db_, user.syncsite(), Where().add(QStringLiteral("belocalupdated != 0")).account(user.useridx()));
}

QList<Data_SyncNote> DBAccess::getNoteListDivideCreatedSyncDB(const Data_SyncUser& user)
{
    QMutexLocker lock(&mutex_);
    // Only the bit 64 counts, whatever else is set: 65 is listed, 1 is not.
    return notes(db_, user.syncsite(),
                 Where().add(QStringLiteral("(belocalupdated & 64) != 0")).account(user.useridx()));
}

std::optional<Data_SyncNote> DBAccess::getNoteFromSyncDBByServerNoteIdx(const QString& servnoteid,
                                                                        const Data_SyncUser& user)
{
    QMutexLocker lock(&mutex_);
    auto row = firstRow(notes(db_, user.syncsite(),
                              Where().serverId("servnoteid", servnoteid).account(user.useridx()), true));
    // As in the folder lookup, this matters for an empty key, where the stored id may be NULL.
    if (row)
        row->setServnoteid(servnoteid);
    return row;
}

// Takes the row with the lowest idx even when it is marked as deleted; the next lookup leaves such
// rows out.
std::optional<Data_SyncNote> DBAccess::getNoteFromSyncDBByLocalNoteIdx(int localNoteIdx, const Data_SyncUser& user)
{
    QMutexLocker lock(&mutex_);
    return firstRow(notes(db_, user.syncsite(),
                          Where().add(QStringLiteral("localnoteid=?"), localNoteIdx).account(user.useridx()), true));
}

// updateNote asks this for each sync user and skips those that give nullopt, so a note without an
// unmarked row for an account gets no change bits there.
std::optional<Data_SyncNote> DBAccess::getNoteFromSyncDBByLocalNoteIdxWithoutDeleted(int localNoteIdx,
                                                                                     const Data_SyncUser& user)
{
    QMutexLocker lock(&mutex_);
    return firstRow(notes(db_, user.syncsite(),
                          Where()
                              .add(QStringLiteral("localnoteid=?"), localNoteIdx)
                              .add(QStringLiteral("(belocalupdated & 4)=0"))
                              .account(user.useridx()),
                          true));
}

// Goes by the parent's server id. An empty id finds the notes whose parent folder has none
// recorded.
QList<Data_SyncNote> DBAccess::getNoteListSyncDBByServerFolderIdx(const QString& servfolderid,
                                                                  const Data_SyncUser& user)
{
    QMutexLocker lock(&mutex_);
    return notes(db_, user.syncsite(), Where().serverId("servparentfid", servfolderid).account(user.useridx()));
}

// Goes by the local folder that insertNote and updateNote write into the row. Here 0 means the
// notes without a folder, not all notes.
QList<Data_SyncNote> DBAccess::getNoteListSyncDBByFolderIdx(int localFolderIdx, const Data_SyncUser& user)
{
    QMutexLocker lock(&mutex_);
    return notes(db_, user.syncsite(),
                 Where().add(QStringLiteral("localparentfid=?"), localFolderIdx).account(user.useridx(), true));
}

QList<Data_SyncNote> DBAccess::getNoteListSyncDBByFolderIdx2(int localFolderIdx, const Data_SyncUser& user)
{
    // Here 0 and -1 both stand for all notes, unlike in getNoteListSyncDBByFolderIdx. No lock is
    // taken, as each of the two methods called takes its own.
    if (localFolderIdx == 0 || localFolderIdx == -1)
        return getNoteListSyncDB(user);
    return getNoteListSyncDBByFolderIdx(localFolderIdx, user);
}

// ---- Tag rows --------------------------------------------------------------------

QList<Data_SyncTag> DBAccess::getTagListFromSyncDB(int useridx)
{
    // useridx 0 is an ordinary key in all the tag lookups and never means every account.
    QMutexLocker lock(&mutex_);
    return tags(db_, Where().account(useridx));
}

QList<Data_SyncTag> DBAccess::getTagListFromWillSyncDB(int useridx)
{
    QMutexLocker lock(&mutex_);
    // A tag without a server id is listed even when no bit is set. The outer parentheses are
    // needed: AND binds tighter than OR, so without them the changed tags of other accounts would
    // be listed too.
    return tags(db_, Where()
                         .add(QStringLiteral("(IFNULL(belocalupdated,0) != 0 OR IFNULL(servtagid,'') = '')"))
                         .account(useridx));
}

QHash<QString, Data_SyncTag> DBAccess::getTagListDicFromSyncDB(int useridx)
{
    QMutexLocker lock(&mutex_);
    QHash<QString, Data_SyncTag> dic;
    for (const Data_SyncTag& tag : tags(db_, Where().account(useridx))) {
        // Tags without a server id would all share one key, so they are left out. If an id occurs
        // twice, the row with the higher idx stays, because rows come in ascending order and
        // insert() replaces.
        if (!tag.servtagid().isEmpty())
            dic.insert(tag.servtagid(), tag);
    }
    return dic;
}

std::optional<Data_SyncTag> DBAccess::getTagFromSyncDBByServerTagGuid(const QString& servtagid, int useridx)
{
    QMutexLocker lock(&mutex_);
    // An empty servtagid finds the account's first tag that has no server id, and the row then
    // carries the empty key instead of NULL.
    auto row = firstRow(tags(db_, Where().serverId("servtagid", servtagid).account(useridx), true));
    if (row)
        row->setServtagid(servtagid);
    return row;
}

std::optional<Data_SyncTag> DBAccess::getTagFromSyncDBByServerTagName(const QString& name, int useridx)
{
    QMutexLocker lock(&mutex_);
    // NOCASE in SQLite ignores case for the letters A to Z only. Asking for "work" finds a stored
    // "Work", and the row comes back named "work"; writing it back would change the stored
    // spelling.
    auto row = firstRow(tags(db_, Where().add(QStringLiteral("name=? COLLATE NOCASE"), name).account(useridx), true));
    if (row)
        row->setName(name);
    return row;
}

std::optional<Data_SyncTag> DBAccess::getTagFromSyncDB(int localTagIdx, int useridx)
{
    QMutexLocker lock(&mutex_);
    // Marks are not tested, so the row may have changes still to be sent.
    return firstRow(tags(db_, Where().add(QStringLiteral("localtagid=?"), localTagIdx).account(useridx), true));
}
