/*
 * Writes a signed-in account into the store as a user row and reports what happened in an Outcome.
 * Both store functions look the row up by name and service, overwrite the fields the sign-in
 * supplied, then update the row or insert it with its follow-up work. They need gDBAccess to be
 * set: without it, or with an empty name, they return early with ok false.
 */
#include "app/sync/SyncAccounts.h"

#include "model/settingsblock/SyncSite.h"
#include "store/DBAccess.h"
#include "store/Data_SyncUser.h"

#include <QDateTime>

namespace SyncAccounts {

QString noteServiceUserName(const QString& name, bool chinaHost)
{
    return name + (chinaHost ? QStringLiteral("|ch") : QStringLiteral("|us"));
}

int daysLeft(double now, double end)
{
    // Seconds become milliseconds, and the time of day is dropped: 23:59 to 00:01 the next day
    // counts as 1.
    const QDate from = QDateTime::fromMSecsSinceEpoch(qint64(now * 1000)).date();
    const QDate to = QDateTime::fromMSecsSinceEpoch(qint64(end * 1000)).date();
    return int(from.daysTo(to));
}

Outcome storeNoteServiceAccount(const NoteServiceAccount& account, double now)
{
    Outcome out;
    out.username = account.username.isEmpty() ? QString() : noteServiceUserName(account.username, account.chinaHost);
    if (!gDBAccess || out.username.isEmpty())
        return out;
    std::optional<Data_SyncUser> found = gDBAccess->getUserWithUsername(out.username, SyncSite::NoteService);
    // Starting from the stored row keeps whatever fields are not set below.
    Data_SyncUser user = found.value_or(Data_SyncUser());
    user.setUsername(out.username);
    user.setSyncsite(SyncSite::NoteService);
    user.setUsedmonth(account.uploaded);
    user.setCapacity(account.uploadLimit);
    user.setPremium(account.premium);
    user.setRemainday(daysLeft(now, account.uploadLimitEnd));
    if (found) {
        out.ok = user.updateToDB();
        return out;
    }
    out.isNew = true;
    out.ok = user.insertToDB() && gDBAccess->syncEvernoteAllData(user);
    return out;
}

Outcome storeDriveAccount(const DriveAccount& account)
{
    Outcome out;
    out.username = account.email;
    if (!gDBAccess || out.username.isEmpty())
        return out;
    std::optional<Data_SyncUser> found = gDBAccess->getUserWithUsername(out.username, SyncSite::Drive);
    Data_SyncUser user = found.value_or(Data_SyncUser());
    user.setUsername(out.username);
    user.setSyncsite(SyncSite::Drive);
    user.setUsedmonth(account.quotaUsed);
    user.setCapacity(account.quotaTotal);
    if (found) {
        out.ok = user.updateToDB();
        return out;
    }
    out.isNew = true;
    bool ok = user.insertToDB();
    // The insert comes first, so that useridx is the stored row's. With no rows under account 0
    // the hand-over is skipped and ok stays true.
    if (ok && gDBAccess->getGoogleSyncFolderCountWithUseridx(0) > 0)
        ok = gDBAccess->setGoogleSyncFolderUseridx1(user.useridx(), 0);
    if (ok && gDBAccess->getGoogleSyncNoteCountWithUseridx(0) > 0)
        ok = gDBAccess->setGoogleSyncNoteUseridx1(user.useridx(), 0);
    out.ok = ok && gDBAccess->syncEvernoteAllData(user);
    return out;
}

} // namespace SyncAccounts
