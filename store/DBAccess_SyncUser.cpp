// Sync accounts (syncuserinfo) and the claiming of Drive rows no account owns.

#include "store/DBAccess.h"

#include "store/DBStatement.h"
#include "store/Data_SyncUser.h"

#include <sqlite3.h>

// Keeps the account rows of syncuserinfo, and counts or reassigns the rows of syncfolder_google
// and syncnote_google by account. An account has two numbers: idx is the row's primary key, which
// updates go by, and useridx is the number the sync tables carry to name their account.
// insertSyncUser hands out the useridx and falls back on updateSyncUser when the insert fails.
// Both take mutex_, the second while the first still holds it, so mutex_ has to be recursive.
QList<Data_SyncUser> DBAccess::getUsers()
{
    QMutexLocker lock(&mutex_);
    QList<Data_SyncUser> users;
    DBStatement st(db_, QStringLiteral(
        "SELECT idx, username, useridx, lastupdatecount, lastsynctime, syncsite FROM syncuserinfo"));
    while (st.next()) {
        Data_SyncUser user;
        user.setIdx(st.intNamed("idx"));
        user.setUsername(st.textNamed("username"));
        user.setUseridx(st.intNamed("useridx"));
        user.setLastupdatecount(st.intNamed("lastupdatecount"));
        user.setLastsynctime(st.doubleNamed("lastsynctime"));
        user.setSyncsite(st.intNamed("syncsite"));
        users.append(user);
    }
    return users;
}

// Name and site pick the row together, so one name may stand for an account on each of two sites.
// The two search values are copied from the arguments, not read back.
std::optional<Data_SyncUser> DBAccess::getUserWithUsername(const QString& username, int syncsite)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral(
        "SELECT idx, useridx, lastupdatecount, lastsynctime FROM syncuserinfo WHERE username=? and syncsite=?"));
    st.bindText(1, username).bindInt(2, syncsite);
    if (!st.next())
        return std::nullopt;
    Data_SyncUser user;
    user.setUsername(username);
    user.setSyncsite(syncsite);
    user.setIdx(st.intNamed("idx"));
    user.setUseridx(st.intNamed("useridx"));
    user.setLastupdatecount(st.intNamed("lastupdatecount"));
    user.setLastsynctime(st.doubleNamed("lastsynctime"));
    return user;
}

// user is also an output: useridx is overwritten before the insert is tried, idx only once the row
// is stored.
bool DBAccess::insertSyncUser(Data_SyncUser& user)
{
    // One hold of the lock from reading the largest number to the insert, so
    // two inserts never give out the same useridx.
    QMutexLocker lock(&mutex_);
    {
        // Rows with useridx 1 and 3 give 4: gaps are not filled. With no row to go by the first
        // number is 1, which keeps 0 free for rows that belong to no account.
        DBStatement max(db_, QStringLiteral("SELECT MAX(useridx) FROM syncuserinfo"));
        user.setUseridx((max.next() ? max.columnInt(0) : 0) + 1);
    }
    DBStatement st(db_, QStringLiteral(
        "INSERT INTO syncuserinfo (username, useridx, lastupdatecount, lastsynctime, syncsite) VALUES (?,?,?,?,?)"));
    st.bindText(1, user.username())
        .bindInt(2, user.useridx())
        .bindInt(3, user.lastupdatecount())
        .bindDouble(4, user.lastsynctime())
        .bindInt(5, user.syncsite());
    if (st.run()) {
        // The rowid is the value of idx, because idx is the INTEGER PRIMARY KEY. It is the
        // connection's latest insert, so it must be read before another insert runs.
        const sqlite3_int64 rowid = sqlite3_last_insert_rowid(db_);
        if (rowid > 0) {
            user.setIdx(int(rowid));
            return true;
        }
    }
    // The insert failed, so the row with the user's own idx is tried. If there is no such row,
    // this returns false.
    return updateSyncUser(user);
}

bool DBAccess::updateSyncUser(const Data_SyncUser& user)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral(
        "UPDATE syncuserinfo SET username=?,useridx=?,lastupdatecount=?,lastsynctime=?, syncsite=? WHERE idx=?"));
    st.bindText(1, user.username())
        .bindInt(2, user.useridx())
        .bindInt(3, user.lastupdatecount())
        .bindDouble(4, user.lastsynctime())
        .bindInt(5, user.syncsite())
        .bindInt(6, user.idx());
    // An UPDATE that matches no row still runs without error; the change count tells whether the
    // account was there.
    return st.run() && sqlite3_changes(db_) > 0;
}

int DBAccess::getGoogleSyncFolderCountWithUseridx(int useridx)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("SELECT count(*) FROM syncfolder_google WHERE useridx=?"));
    st.bindInt(1, useridx);
    // count(*) gives a row even for an empty table, so the 0 after the colon stands for a failed
    // read.
    return st.next() ? st.columnInt(0) : 0;
}

int DBAccess::getGoogleSyncNoteCountWithUseridx(int useridx)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("SELECT count(*) FROM syncnote_google WHERE useridx=?"));
    st.bindInt(1, useridx);
    return st.next() ? st.columnInt(0) : 0;
}

// Hands the folder rows of one account number to another. Unlike updateSyncUser it does not look
// at the change count, so having no row to move is also a success.
bool DBAccess::setGoogleSyncFolderUseridx1(int newUseridx, int oldUseridx)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("UPDATE syncfolder_google SET useridx=? WHERE useridx=?"));
    st.bindInt(1, newUseridx).bindInt(2, oldUseridx);
    return st.run();
}

// The same move for the note rows. The two tables are changed by separate calls, so an account
// takes over its Drive data only after both.
bool DBAccess::setGoogleSyncNoteUseridx1(int newUseridx, int oldUseridx)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("UPDATE syncnote_google SET useridx=? WHERE useridx=?"));
    st.bindInt(1, newUseridx).bindInt(2, oldUseridx);
    return st.run();
}
