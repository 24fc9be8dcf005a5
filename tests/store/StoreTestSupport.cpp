/*
 * Gives each store test its own surroundings and reads or changes database files beside the store.
 * SetUp swaps the process-wide keychain, sessions, settings and clock for test ones; TearDown ends
 * background work, closes the store and only then drops them. The TestDB functions go by path and
 * open a short-lived connection for each query, so they see what the store has committed and
 * nothing of a transaction still open. The last function replays a start across threads.
 */
#include "StoreTestSupport.h"

#include "platform/core/Background.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/googlesession/GoogleSession.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/StoreStartup.h"
#include "store/TemplateDatabase.h"

#include <sqlite3.h>

#include <QFile>

#include <future>

void StoreTest::SetUp()
{
    // The home comes first: the path of the settings file opened below is taken from it.
    home = std::make_unique<TempHome>();
    keychain = std::make_shared<MemorySecretStore>();
    SecretStore::setShared(keychain);
    GoogleSession::resetShared();
    EvernoteSession::resetShared();
    gSettings.clear();
    UserDefaults::standard().open(home->file(QStringLiteral("Library/Preferences/velvet-quilo.ini")));
    Clock::setFixed(1781000000);   // 2026-06-09, a fixed moment
}

void StoreTest::TearDown()
{
    // Work a test left off the UI thread ends before the store closes, as at quit.
    (void)Background::stopAndWait(10000);
    Background::restart();
    destroySharedStore();
    Clock::reset();
    gSettings.clear();
    SecretStore::setShared(nullptr);
    GoogleSession::resetShared();
    EvernoteSession::resetShared();
    // Let go last, when the store and the sessions are done with it.
    home.reset();
}

QString StoreTest::quilo(const QString& rel) const
{
    return rel.isEmpty() ? DataHome::quiloFolder() : DataHome::quiloFolder() + QLatin1Char('/') + rel;
}

QString StoreTest::dbPath() const { return quilo(QStringLiteral("notebase.db")); }

void StoreTest::signInBoth(const QString& evernoteHost)
{
    GoogleSession::setSharedSessionID(QString(), QString(), kGoogleKeychainItemName);
    // A failing ASSERT leaves this function only: the resets at its end are skipped and the
    // calling test runs on.
    ASSERT_TRUE(GoogleSession::sharedSession()->saveSignIn(QStringLiteral("refresh"), QStringLiteral("access"),
                                                           QStringLiteral("a@example.com")));
    ASSERT_TRUE(EvernoteSession::sharedSession()->saveSignIn(evernoteHost, QStringLiteral("token"),
                                                             QStringLiteral("alice")));
    // The session objects that did the saving are dropped, so what stays behind is the keychain
    // items.
    GoogleSession::resetShared();
    EvernoteSession::resetShared();
}

bool StoreTest::googleSignedIn() const { return keychain->read(kGoogleKeychainItemName, nullptr); }
bool StoreTest::evernoteSignedIn() const { return keychain->read(kEvernoteKeychainItemName, nullptr); }

bool StoreTest::writeV8(const QString& path)
{
    return TemplateDatabase::create(path);
}

namespace TestDB {

namespace {
// Opened without SQLITE_OPEN_CREATE, so a wrong path makes no new empty database; the failed open
// shows up as a failing prepare or exec.
struct Conn {
    explicit Conn(const QString& path) { sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr); }
    ~Conn() { sqlite3_close_v2(db); }
    sqlite3* db = nullptr;
};

// An SQL error and a query without rows both come back as an empty list, and only the first
// statement in sql is run.
QList<QStringList> rows(const QString& path, const QString& sql)
{
    Conn c(path);
    QList<QStringList> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c.db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            // NULL turns into a null QString, which compares equal to an empty text.
            row << (t ? QString::fromUtf8(t) : QString());
        }
        out << row;
    }
    sqlite3_finalize(st);
    return out;
}
} // namespace

QStringList columns(const QString& path, const QString& table)
{
    QStringList names;
    // table_info gives one row per column of the table, with the name in field 1; an unknown table
    // gives no rows and so an empty list.
    for (const QStringList& row : rows(path, QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        names << row.value(1);
    return names;
}

QString dflt(const QString& path, const QString& table, const QString& column)
{
    // Field 4 holds the default as SQL text, so a text default keeps its quotes. A column without
    // one gives an empty string, which the marker below keeps apart from a column that does not
    // exist.
    for (const QStringList& row : rows(path, QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        if (row.value(1) == column)
            return row.value(4);
    return QStringLiteral("<no column>");
}

bool hasTable(const QString& path, const QString& table)
{
    return !rows(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='%1'").arg(table)).isEmpty();
}

int version(const QString& path)
{
    // 0 when dbinfo is absent or empty, as toInt() makes 0 of an empty string.
    return scalar(path, QStringLiteral("SELECT version FROM dbinfo LIMIT 0,1")).toInt();
}

bool exec(const QString& path, const QString& sql)
{
    Conn c(path);
    // Several statements may be given; the run stops at the first that fails, and those before it
    // stay unless sql opened a transaction itself.
    return sqlite3_exec(c.db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString scalar(const QString& path, const QString& sql)
{
    const auto r = rows(path, sql);
    return r.isEmpty() ? QString() : r.first().value(0);
}

QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace TestDB

void openSharedStoreAsAStart(std::unique_ptr<DBAccess::ReadConnectionsAhead>* unopened)
{
    destroySharedStore();
    std::unique_ptr<DBAccess::ReadConnectionsAhead> ahead;   // goes first: the store's close waits for it
    // get() blocks until the thread is done, so the captured reference to ahead stays valid and
    // opened is complete when the checks below read it.
    OpenedStore opened = std::async(std::launch::async, [&ahead] {
                             OpenedStore o = openExistingStore();
                             if (o.store)
                                 ahead = o.store->readConnectionsAhead();
                             return o;
                         }).get();
    ASSERT_TRUE(opened.store) << opened.error.toStdString();
    ASSERT_TRUE(ahead);
    EXPECT_FALSE(opened.store->readConnectionsAhead());   // once per store
    ASSERT_TRUE(adoptSharedStore(std::move(opened.store)));
    // The caller now owns the unopened connections and has to let them go before the store closes,
    // as the close waits for them.
    if (unopened)
        *unopened = std::move(ahead);
    else
        std::async(std::launch::async, [&ahead] { ahead->open(); }).get();
}
