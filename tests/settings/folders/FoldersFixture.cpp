/*
 * Gives each folder test its own database and settings file and sets the process-wide objects to a
 * known state, then clears them again. The temporary home comes first and goes last, because the
 * files lie under it. The add helpers write through gDBAccess and reload its folder list, while
 * text and scalar read the database file over a second connection and so see only committed data.
 * Done and delete answer through callbacks, which wait turns into plain return values by running
 * the event loop.
 */
#include "FoldersFixture.h"

#include "Eventually.h"

#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/core/DelayedCall.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/secrets/SecretStore.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/StoreStartup.h"
#include "toolkit/Function.h"

#include <sqlite3.h>

namespace {

// Has to name the file the shared store opens, since text reads it by path.
QString dbFile() { return DataHome::quiloFolder() + QStringLiteral("/notebase.db"); }

Reminders::DeviceCalendar cal(const char* id, const char* title, const char* color,
                              Reminders::DeviceCalendar::Kind kind, const char* account = "")
{
    Reminders::DeviceCalendar c;
    c.identifier = QLatin1String(id);
    c.title = QLatin1String(title);
    c.color = QLatin1String(color);
    c.kind = kind;
    c.accountTitle = QLatin1String(account);
    return c;
}

} // namespace

void FoldersTest::SetUp()
{
    home = std::make_unique<TempHome>();
    SecretStore::setShared(std::make_shared<MemorySecretStore>());
    GoogleSession::resetShared();
    EvernoteSession::resetShared();
    gSettings.clear();
    UserDefaults::standard().open(home->file(QStringLiteral("Library/Preferences/velvet-quilo.ini")));
    Clock::setFixed(1781000000);
    DelayedCall::dropAll();
    // Creates the global only if there is none yet, and remembers that, so TearDown deletes just
    // what this fixture made.
    if (!gFunction) {
        gFunction = new Function();
        ownFunction_ = true;
    }
    QString error;
    // A failure here leaves SetUp at once, but GoogleTest still calls TearDown, which must cope
    // with a store that is only partly set up.
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    // The upgrade can leave template rows. Removing them lets tests count from zero, and the
    // reload is needed because plain SQL does not update the loaded folder list.
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DELETE FROM notefolder")));
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DELETE FROM note")));
    gDBAccess->reloadFolderList();
    FolderSettings::DeviceCalendars::setProvider([] { return devices(); });
}

void FoldersTest::TearDown()
{
    FolderSettings::DeviceCalendars::setProvider({});
    // Pending calls go before the store does, so none can run against a destroyed one.
    DelayedCall::dropAll();
    destroySharedStore();
    if (ownFunction_) {
        delete gFunction;
        gFunction = nullptr;
    }
    Clock::reset();
    gSettings.clear();
    SecretStore::setShared(nullptr);
    GoogleSession::resetShared();
    EvernoteSession::resetShared();
    home.reset();
}

int FoldersTest::addFolder(const QString& title, int type, int filter, bool lock)
{
    const int idx = gDBAccess->insertFolderWithTitle(title, QString(), QString(), 3, 4, lock, 0, 16, 0, 0, 0, 0,
                                                     true, type, 0, filter);
    gDBAccess->reloadFolderList();
    return idx;
}

// Inserts the row by SQL, with calfilter 1. Type -3 stores the identifier as a calendar, any other
// type as a reminder list. Title and identifier are pasted into the statement as they are, so pass
// plain words without quotes or percent signs.
int FoldersTest::addMirror(const QString& title, int type, const QString& identifier)
{
    const QString column = type == -3 ? QStringLiteral("defaultcalendar") : QStringLiteral("defaultreminderlist");
    const QString sql = QStringLiteral(
        "INSERT INTO notefolder (title, regdate, orderidx, iconidx, theme, themetype, fontidx, fontsize, bgidx, "
        "listviewmode, listorder, listorder2, lock, sync, type, itemcount, desc, calfilter, %1) VALUES "
        "('%2', 1781000000, 50, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, %3, 0, '', 1, '%4')")
        .arg(column, title).arg(type).arg(identifier);
    EXPECT_TRUE(gDBAccess->exec(sql));
    gDBAccess->reloadFolderList();
    // Takes the highest index as that of the row just inserted.
    return scalar(QStringLiteral("SELECT MAX(idx) FROM notefolder"));
}

// Returns the first column of the first row. No row, a NULL or a statement that fails to prepare
// all give an empty string.
QString FoldersTest::text(const QString& sql) const
{
    sqlite3* db = nullptr;
    QString out;
    if (sqlite3_open_v2(dbFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // The statement must be finalized before the close, which SQLite refuses while one is
        // open; finalizing a null statement does nothing.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// An empty or non-numeric text gives 0.
int FoldersTest::scalar(const QString& sql) const { return text(sql).toInt(); }

namespace {

using Answer = FolderSettings::FolderSettingModel::Answer;

// Keeps got apart from answer, because nullopt is itself an answer: the store refused. A callback
// that runs at once works as well.
std::optional<Answer> wait(const std::function<void(FolderSettings::FolderSettingModel::Answered)>& ask)
{
    bool got = false;
    std::optional<Answer> answer;
    ask([&](std::optional<Answer> a) {
        got = true;
        answer = a;
    });
    (void)QTest::qWaitFor([&] { return got; }, kEventuallyMs);
    EXPECT_TRUE(got) << "no answer";
    return answer;
}

} // namespace

std::optional<Answer> FoldersTest::doneNow(FolderSettings::FolderSettingModel& m,
                                                        const QString& titleText)
{
    return wait([&](FolderSettings::FolderSettingModel::Answered a) { m.done(titleText, std::move(a)); });
}

std::optional<Answer> FoldersTest::deleteNow(FolderSettings::FolderSettingModel& m, int code)
{
    return wait([&](FolderSettings::FolderSettingModel::Answered a) { m.deleteFolder(code, std::move(a)); });
}

QStringList FoldersTest::hideList(int folderIdx) const { return gDBAccess->getCalHide(folderIdx); }

// The trigger is named after the statement, such as fail_folder_UPDATE, and tests drop it by that
// name to let writes through again.
void FoldersTest::failFolderWrites(const char* what)
{
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("CREATE TRIGGER fail_folder_%1 BEFORE %1 ON notefolder "
                                               "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                    .arg(QLatin1String(what))));
}

// Tests rely on these identifiers; home and errands are the device's defaults, and access is
// granted to both kinds.
FolderSettings::DeviceCalendars FoldersTest::devices()
{
    using K = Reminders::DeviceCalendar;
    FolderSettings::DeviceCalendars d;
    d.calendars = {cal("birthdays", "Birthdays", "#8e8e93", K::Birthday),
                   cal("work", "Work", "#1badf8", K::CalDAV, "iCloud"),
                   cal("home", "Home", "#63da38", K::Local)};
    d.reminderLists = {cal("errands", "Errands", "#ff9500", K::Local),
                       cal("shopping", "Shopping", "#cc73e1", K::CalDAV, "iCloud")};
    d.defaultCalendarId = QStringLiteral("home");
    d.defaultReminderListId = QStringLiteral("errands");
    d.calendarAccess = true;
    d.reminderAccess = true;
    return d;
}
