// The data folder: moving an older layout, the attachment folders and the
// first start (template database, sample pictures, both services signed out).

#include "store/DBAccess.h"

#include "platform/core/DataHome.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/secrets/ServiceConfig.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/SamplePictures.h"
#include "store/TemplateDatabase.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Prepares the data folder and fills it on a first start. createFolderIfNeeded() has to run before
// createEditableCopyOfDatabaseIfNeeded(), because it moves an old layout only while the data
// folder is absent, and the second method creates folders inside it. Both walk this one list, so a
// name added here is moved from the old place and also created when missing.
const char* const kDataFolders[] = {"image", "voice", "map", "backup", "draw"};
}

bool DBAccess::createFolderIfNeeded()
{
    const QString folder = DataHome::quiloFolder();
    if (QFileInfo::exists(folder))
        return true;
    // The folder has to exist before the renames below can put entries into it. From then on its
    // existence makes later calls return early, so the move is not repeated.
    DataHome::ensureDir(folder);

    const QString documents = DataHome::documents();
    QDir dir;
    if (QFileInfo::exists(documents + QStringLiteral("/notebase.db")))
        dir.rename(documents + QStringLiteral("/notebase.db"), folder + QStringLiteral("/notebase.db"));
    for (const char* name : kDataFolders) {
        const QString from = documents + QLatin1Char('/') + QLatin1String(name);
        if (QFileInfo::exists(from))
            dir.rename(from, folder + QLatin1Char('/') + QLatin1String(name));
    }
    return true;
}

bool DBAccess::createEditableCopyOfDatabaseIfNeeded()
{
    const QString folder = DataHome::quiloFolder();
    for (const char* name : kDataFolders)
        DataHome::ensureDir(folder + QLatin1Char('/') + QLatin1String(name));

    // Everything below runs only while there is no database file; the folders above are ensured on
    // every call.
    if (QFileInfo::exists(databasePath()))
        return true;

    // First start.
    gSettings.OPT_CALFILTER = kCalFilterDefault;
    gSettings.OPT_TODAYCALFILTER = platformVersion >= 6.0 ? 17895697 : 1118481;

    // A failed create returns before the pictures and the sign-outs, but the two filter settings
    // are already changed by then.
    if (!TemplateDatabase::create(databasePath()))
        return false;
    SamplePictures::writeAll(folder);   // failures leave the notes without pictures
    signOutGoogleDrive();
    signOutNoteService();
    return true;
}

void DBAccess::signOutGoogleDrive()
{
    // The ids are set before the shared session is asked for its state; a session that is not
    // authenticated is left alone.
    GoogleSession::setSharedSessionID(ServiceConfig::googleClientId(), ServiceConfig::googleClientSecret(),
                                      kGoogleKeychainItemName);
    GoogleSession* session = GoogleSession::sharedSession();
    if (session->isAuthenticated())
        session->logout();
}

void DBAccess::signOutNoteService()
{
    EvernoteSession::setSharedSessionHost(ServiceConfig::evernoteHost(), ServiceConfig::evernoteConsumerKey(),
                                          ServiceConfig::evernoteConsumerSecret());
    EvernoteSession* session = EvernoteSession::sharedSession();
    if (session->isAuthenticated())
        session->logout();
}
