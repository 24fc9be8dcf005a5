/*
 * Gives each notes test a started store and short ways to fill it and look into it. Setup brings
 * up the base fixture, then the shared store, then its update, and only then hooks the alarm
 * canceller and the recent-list notice, which feed cancelledAlarms and recentNotices. Notes and
 * accounts are added through the store's own calls and folders by plain SQL, while the counts and
 * file checks read tables and disk directly.
 */
#include "NotesFixture.h"

#include "platform/core/NotificationCenter.h"
#include "store/StoreStartup.h"

#include <QDir>
#include <QFile>

void NotesTest::SetUp()
{
    StoreTest::SetUp();
    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    gDBAccess->setNoteAlarmCanceller([this](int idx) { cancelledAlarms << idx; });
    NotificationCenter::defaultCenter().addObserver(this, "RELOAD_RECENTLIST_EVENT",
                                                    [this](const Notification&) { ++recentNotices; });
}

void NotesTest::TearDown()
{
    // The observer holds this, so it must go before the fixture is torn down.
    NotificationCenter::defaultCenter().removeObserver(this);
    StoreTest::TearDown();
}

// The count is stored as given, not worked out from notes, so a folder can claim 7 with none in
// it.
void NotesTest::addFolder(int idx, const QString& title, int itemcount, bool locked)
{
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("INSERT INTO notefolder (idx, title, orderidx, itemcount, lock, sync, "
                                               "type) VALUES (%1, '%2', %1, %3, %4, 1, 0)")
                                    .arg(idx)
                                    .arg(title)
                                    .arg(itemcount)
                                    .arg(locked ? 1 : 0)));
}

int NotesTest::addAccount(const QString& name, int syncsite)
{
    Data_SyncUser user;
    user.setUsername(name);
    user.setSyncsite(syncsite);
    EXPECT_TRUE(gDBAccess->insertSyncUser(user));
    // insertSyncUser has put the new useridx into the object.
    return user.useridx();
}

Data_Note NotesTest::makeNote(int kind, int folder, const QString& title, const QString& tags)
{
    Data_Note note;
    note.setNoteType(kind);
    note.setFolderidx(folder);
    note.setTitle(title);
    // A fixed time, which the tests expect back as the default creation date.
    note.setRegdate(1781000000.0);
    note.setTags(tags);
    return note;
}

int NotesTest::insert(int kind, int folder, const QString& title, const QString& tags)
{
    Data_Note note = makeNote(kind, folder, title, tags);
    const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(note, title + " text", title);
    EXPECT_TRUE(stored.has_value());
    return stored ? stored->idx() : -1;
}

int NotesTest::itemcount(int folder)
{
    return scalarInt(QStringLiteral("SELECT itemcount FROM notefolder WHERE idx=%1").arg(folder));
}

// A tag without a row gives -1, one with a row and no notes gives 0.
int NotesTest::tagCount(const QString& name)
{
    const QString v = scalar(QStringLiteral("SELECT notecount FROM taglist WHERE tag='%1'").arg(name));
    return v.isNull() ? -1 : v.toInt();
}

int NotesTest::folderTagCount(const QString& name, int folder)
{
    const QString v = scalar(
        QStringLiteral("SELECT notecount FROM foldertaglist WHERE tag='%1' AND folderidx=%2").arg(name).arg(folder));
    return v.isNull() ? -1 : v.toInt();
}

void NotesTest::touch(const QString& folder, const QString& name, bool thumb)
{
    QDir().mkpath(quilo(folder));
    QStringList names{name};
    if (thumb)
        names << QStringLiteral("thumb_") + name;
    for (const QString& n : names) {
        QFile f(quilo(folder + QLatin1Char('/') + n));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << n.toStdString();
        // The content is only a filler, as the tests ask whether a file exists.
        f.write("jpeg");
    }
}

bool NotesTest::exists(const QString& folder, const QString& name)
{
    return QFile::exists(quilo(folder + "/" + name));
}
