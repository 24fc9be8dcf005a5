// Access flow and mirror folders of the device's calendars and reminder lists.

#include "CalendarMirrorFixture.h"

#include "platform/calendarstore/EventStore.h"
#include "platform/core/MainThread.h"
#include "platform/defaults/UserDefaults.h"
#include "toolkit/Function.h"

#include <QDir>
#include <QFile>

using namespace CalendarMirrorTest;
using Fixture = CalendarMirrorTest::MirrorFixture;

namespace {

// Sorted, so the comparisons do not depend on the order in which the store lists the folders.
QStringList titlesOf(const QList<DBAccess::FolderRef>& folders)
{
    QStringList out;
    for (const auto& f : folders)
        out.append(f->title());
    out.sort();
    return out;
}

// Replaces the whole file, or creates it in a folder that already exists. The file is closed on
// return, so a refresh that follows reads the new bytes. A failed ASSERT ends only this helper,
// not the calling test, though the test still counts as failed.
void writeText(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// Unlike EventItems, this fixture does not run the access flow in SetUp, so a test that needs
// grants or mirrors has to run it itself.
class MirrorFolders : public Fixture {};

TEST_F(MirrorFolders, AccessFlowPostsOnceOffTheMainThreadAndMakesHiddenMirrors)
{
    // The flow is written out here instead of calling runAccessFlow(), because the test also needs
    // the object and the thread recorded with the notice.
    NoticeRecorder notices({QStringLiteral("NOTI_INITEVENTANDREMINDER")});
    db().requestInitEventAndReminder();
    ASSERT_TRUE(notices.waitFor(QStringLiteral("NOTI_INITEVENTANDREMINDER")));
    // Waiting for the worker gives a second notice the time to arrive before the entries are
    // counted.
    drainReminderWorker();
    const auto posted = notices.entries(QStringLiteral("NOTI_INITEVENTANDREMINDER"));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_FALSE(posted[0].object.isValid());
    EXPECT_NE(posted[0].thread, QThread::currentThread());
    // 1 stands for granted; a denied kind reads -1, as the test with denied events shows.
    EXPECT_EQ(db().calendarGrant(), 1);
    EXPECT_EQ(db().reminderGrant(), 1);

    // The management lists include hidden mirrors, which is why both calendars appear here
    // although the folder cache does not hold them.
    const auto calendars = db().loadFolderListForCalManagement(-3);
    const auto lists = db().loadFolderListForCalManagement(-4);
    EXPECT_EQ(titlesOf(calendars), (QStringList{QStringLiteral("생일"), QStringLiteral("업무")}));
    EXPECT_EQ(titlesOf(lists), QStringList{QStringLiteral("할 일")});

    // The fixed settings of a new mirror row; new mirrors start hidden.
    struct Expect { int type; QString id; QString icon, theme, fontsize, viewmode, sync, filter; };
    // The values are text because folderColumn() returns text. Calendar and reminder list differ
    // in icon and theme only.
    const Expect rows[] = {
        {-3, QStringLiteral("work"), "61", "0", "14", "2", "0", "0"},
        {-4, QStringLiteral("todo"), "25", "1", "14", "2", "0", "0"},
    };
    for (const Expect& e : rows) {
        const int idx = mirrorIdx(e.type, e.id);
        // mirrorIdx() gives -1 when there is no row; stopping here keeps the column checks from
        // running on a row that does not exist.
        ASSERT_GT(idx, 0) << e.id.toStdString();
        EXPECT_EQ(folderColumn(idx, "iconidx"), e.icon);
        EXPECT_EQ(folderColumn(idx, "theme"), e.theme);
        EXPECT_EQ(folderColumn(idx, "fontsize"), e.fontsize);
        EXPECT_EQ(folderColumn(idx, "listviewmode"), e.viewmode);
        EXPECT_EQ(folderColumn(idx, "sync"), e.sync);
        EXPECT_EQ(folderColumn(idx, "calfilter"), e.filter);
        EXPECT_EQ(folderColumn(idx, "lock"), "0");
        // Hidden mirrors stay out of the folder cache.
        EXPECT_EQ(db().getFolderFromDic(idx), nullptr);
    }

    // Colours come from the device calendars (the toolkit asks through its hook).
    const int work = mirrorIdx(-3, QStringLiteral("work"));
    for (const auto& f : calendars) {
        if (f->idx() == work) {
            EXPECT_EQ(f->calColor(), QColor(0xFF, 0x29, 0x68));
        }
    }
    EXPECT_EQ(db().getCalColor(QStringLiteral("todo")), QColor(0xff, 0x95, 0x00));
    // An identifier that no calendar has gives a neutral gray instead of an invalid colour.
    EXPECT_EQ(db().getCalColor(QStringLiteral("no-such-calendar")), QColor(128, 128, 128));
    ASSERT_TRUE(gFunction->calendarColorLookup);
    EXPECT_EQ(gFunction->calendarColorLookup(QStringLiteral("work")), QColor(0xFF, 0x29, 0x68));
}

TEST_F(MirrorFolders, RenamedCalendarRetitlesItsMirrorWithTheCleanedTitle)
{
    ASSERT_TRUE(runAccessFlow());
    const int work = mirrorIdx(-3, QStringLiteral("work"));
    ASSERT_GT(work, 0);

    // The name carries outer spaces, a tab and a closing newline, so a title taken over unchanged
    // would fail the comparison below.
    writeText(vdir("work/displayname"), "  회사 업무\t일정  \n");
    // The refresh makes the store read the device files again; addCalendarFolder() then compares
    // the calendars with the mirror rows.
    db().refreshEventSource();
    ASSERT_TRUE(db().addCalendarFolder());
    EXPECT_EQ(mirrorIdx(-3, QStringLiteral("work")), work);   // the same row
    // The expected value comes from the toolkit's own clean-up, so this checks that the mirror
    // uses it, not what its rules are. The newline that ends the file is already left out.
    EXPECT_EQ(folderColumn(work, "title"), gFunction->cleanupStringForTitle(QStringLiteral("  회사 업무\t일정  ")));

    // Shown mirrors are cached; with nothing to change, the cache is not rebuilt.
    auto shown = db().getFolderWithIdx(work);
    // A filter other than 0 makes the mirror a shown one. It enters the cache only after the row
    // is saved and the list reloaded.
    shown->setFilter(1);
    ASSERT_TRUE(db().updateFolderWithFolderData(*shown));
    db().reloadFolderList();
    const auto cachedBefore = db().getFolderFromDic(work);
    ASSERT_NE(cachedBefore, nullptr);
    ASSERT_TRUE(db().addCalendarFolder());
    // This compares the cached references, not their contents: a rebuilt cache would hold a new
    // object with equal fields.
    EXPECT_EQ(db().getFolderFromDic(work), cachedBefore);
}

TEST_F(MirrorFolders, MirrorIsRemovedWhenItsCalendarFolderGoes)
{
    ASSERT_TRUE(runAccessFlow());
    const int birthdays = mirrorIdx(-3, QStringLiteral("birthdays"));
    ASSERT_GT(birthdays, 0);
    ASSERT_TRUE(db().addCalHide(0, QStringLiteral("birthdays")));

    ASSERT_TRUE(QDir(vdir("birthdays")).removeRecursively());
    db().refreshEventSource();
    ASSERT_TRUE(db().addCalendarFolder());
    // -1 means that the row itself is gone, not merely hidden.
    EXPECT_EQ(mirrorIdx(-3, QStringLiteral("birthdays")), -1);
    EXPECT_GT(mirrorIdx(-3, QStringLiteral("work")), 0);
    EXPECT_EQ(db().loadFolderListForCalManagement(-3).size(), 1);
    // The reminder-list mirror is untouched by the calendar synchronisation.
    EXPECT_GT(mirrorIdx(-4, QStringLiteral("todo")), 0);

    // A new calendar folder on the device gets a new hidden mirror.
    QDir().mkpath(vdir("family"));
    writeText(vdir("family/displayname"), "가족\n");
    db().refreshEventSource();
    ASSERT_TRUE(db().addCalendarFolder());
    const int family = mirrorIdx(-3, QStringLiteral("family"));
    ASSERT_GT(family, 0);
    EXPECT_EQ(folderColumn(family, "title"), QStringLiteral("가족"));
    EXPECT_EQ(folderColumn(family, "calfilter"), "0");
}

TEST_F(MirrorFolders, DeniedEventsKeepCalendarMirrorsAndStillPostOnce)
{
    ASSERT_TRUE(runAccessFlow());
    const int work = mirrorIdx(-3, QStringLiteral("work"));
    ASSERT_GT(work, 0);

    // The next start: events denied, the work calendar gone, a list renamed.
    CalendarStore::EventStore::resetAuthorization();
    UserDefaults::standard().setBool(QString::fromLatin1(CalendarStore::EventStore::kDenyEventsKey), true);
    // With access, the next synchronisation would remove this mirror, as in the test above.
    // Without access a calendar that cannot be seen does not prove that it is gone, so the row has
    // to stay.
    ASSERT_TRUE(QDir(vdir("work")).removeRecursively());
    writeText(vdir("todo/displayname"), "장보기\n");
    // The flow still posts its notice exactly once when one of the two kinds is denied.
    ASSERT_TRUE(runAccessFlow());
    // Switched back only after the flow has read it; the result of that flow stays at -1 below.
    UserDefaults::standard().setBool(QString::fromLatin1(CalendarStore::EventStore::kDenyEventsKey), false);

    EXPECT_EQ(db().calendarGrant(), -1);
    EXPECT_EQ(db().reminderGrant(), 1);
    EXPECT_EQ(mirrorIdx(-3, QStringLiteral("work")), work);
    // The two kinds are handled apart: the reminder list is retitled although events were denied.
    EXPECT_EQ(folderColumn(mirrorIdx(-4, QStringLiteral("todo")), "title"), QStringLiteral("장보기"));
    // Without event access nothing answers events, and colours are gray.
    EXPECT_FALSE(db().getEventByFolder(db().getRootFolder(-3), std::nullopt, std::nullopt, 0, {}).has_value());
    EXPECT_FALSE(db().getDefaultCalendar(db().getRootFolder(-1)).has_value());
    // The list has a colour of its own and reminders are granted, yet the lookup gives gray: it
    // depends on the access to events.
    EXPECT_EQ(db().getCalColor(QStringLiteral("todo")), QColor(128, 128, 128));
}

TEST_F(MirrorFolders, HideListStatements)
{
    // An identifier that is null or has no characters is refused and leaves no row behind.
    EXPECT_FALSE(db().addCalHide(5, QString()));
    EXPECT_FALSE(db().addCalHide(5, QStringLiteral("")));
    EXPECT_TRUE(db().getCalHide(5).isEmpty());

    EXPECT_TRUE(db().addCalHide(5, QStringLiteral("work")));
    // Adding a pair twice succeeds and stores a second row, so the count below is 3 and not 2.
    EXPECT_TRUE(db().addCalHide(5, QStringLiteral("work")));
    // Quotes of both kinds have to come back unchanged, so the identifier must reach the statement
    // as a value and not as part of its text.
    EXPECT_TRUE(db().addCalHide(5, QStringLiteral("it's \"quoted\"")));
    EXPECT_TRUE(db().addCalHide(-2, QStringLiteral("todo")));
    EXPECT_EQ(db().getCalHide(5).size(), 3);
    EXPECT_TRUE(db().isExistHideCalendar(QStringLiteral("it's \"quoted\""), 5));
    // Identifiers are compared with case.
    EXPECT_FALSE(db().isExistHideCalendar(QStringLiteral("WORK"), 5));

    ASSERT_TRUE(db().deleteCalHide(5, QStringLiteral("work")));   // both rows of the pair
    EXPECT_EQ(db().getCalHide(5), QStringList{QStringLiteral("it's \"quoted\"")});
    ASSERT_TRUE(db().deleteCalAllHide(5));
    EXPECT_TRUE(db().getCalHide(5).isEmpty());
    // Clearing folder 5 leaves the rows of other folders alone, including those with a negative
    // number.
    EXPECT_EQ(db().getCalHide(-2), QStringList{QStringLiteral("todo")});
}

TEST_F(MirrorFolders, DefaultCalendarShowsAHiddenDefaultAndFollowsTheFolder)
{
    ASSERT_TRUE(runAccessFlow());
    // A folder whose default calendar is hidden in it: shown again, and chosen.
    const int withDefault = db().insertFolderWithTitle(QStringLiteral("프로젝트"), QStringLiteral("work"), QString(),
                                                       1, 1, false, 0, 16, 0, 0, 0, 0, true, 0, 0, 0x10011);
    ASSERT_GT(withDefault, 0);
    ASSERT_TRUE(db().addCalHide(withDefault, QStringLiteral("work")));
    auto folder = db().getFolderWithIdx(withDefault);
    // The call does more than look up: it also deletes the hide entry that would keep the default
    // out of the folder's own view.
    auto chosen = db().getDefaultCalendar(folder);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->calendarIdentifier, QStringLiteral("work"));
    EXPECT_FALSE(db().isExistHideCalendar(QStringLiteral("work"), withDefault));

    // Without the events bit: the bit is added and saved, the default stays empty.
    const int plain = db().insertFolderWithTitle(QStringLiteral("메모"), QString(), QString(), 1, 1, false, 0, 16, 0,
                                                 0, 0, 0, true, 0, 0, 0x1111);
    auto plainFolder = db().getFolderWithIdx(plain);
    chosen = db().getDefaultCalendar(plainFolder);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_TRUE(chosen->allowsContentModifications);
    // 0x1111 | 0x10000 is 0x11111: the other bits of the filter are kept.
    EXPECT_EQ(folderColumn(plain, "calfilter").toInt(), 0x1111 | 0x10000);
    EXPECT_TRUE(folderColumn(plain, "defaultcalendar").isEmpty());

    // With the bit, the folder's default follows the choice and is saved.
    chosen = db().getDefaultCalendar(db().getFolderWithIdx(plain));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(folderColumn(plain, "defaultcalendar"), chosen->calendarIdentifier);
    // The birthday calendar is read-only and never the choice.
    EXPECT_NE(chosen->calendarIdentifier, QStringLiteral("birthdays"));

    // Mirrors answer their own calendar or list, and nothing for the other kind.
    auto calMirror = db().getFolderWithIdx(mirrorIdx(-3, QStringLiteral("work")));
    auto listMirror = db().getFolderWithIdx(mirrorIdx(-4, QStringLiteral("todo")));
    EXPECT_EQ(db().getDefaultCalendar(calMirror)->calendarIdentifier, QStringLiteral("work"));
    // A mirror stands for one device calendar or one list, so there is no fallback to some other
    // calendar here, unlike for a plain folder.
    EXPECT_FALSE(db().getDefaultCalendar(listMirror).has_value());
    EXPECT_EQ(db().getDefaultReminderList(listMirror)->calendarIdentifier, QStringLiteral("todo"));
    EXPECT_FALSE(db().getDefaultReminderList(calMirror).has_value());
    EXPECT_FALSE(db().getDefaultCalendar(nullptr).has_value());
}

// A retitle the store refuses is no change (the cached list is not rebuilt)
// and the next pass tries again.
TEST_F(MirrorFolders, RefusedRetitleIsNoChangeAndIsTriedAgain)
{
    ASSERT_TRUE(runAccessFlow());
    const int work = mirrorIdx(-3, QStringLiteral("work"));
    ASSERT_GT(work, 0);
    auto shown = db().getFolderWithIdx(work);
    // The mirror must be shown and cached first; otherwise there would be no cached object to
    // compare before and after.
    shown->setFilter(1);
    ASSERT_TRUE(db().updateFolderWithFolderData(*shown));
    db().reloadFolderList();
    const auto cached = db().getFolderFromDic(work);
    ASSERT_NE(cached, nullptr);
    const QString before = folderColumn(work, "title");

    writeText(vdir("work/displayname"), "Office\n");
    db().refreshEventSource();
    // The trigger stops only updates that set the title, and ABORT undoes just the refused
    // statement. It is created after the update above, which has to go through.
    ASSERT_TRUE(db().exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF title ON notefolder BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    EXPECT_FALSE(db().addCalendarFolder());   // said, and tried again on the next pass
    EXPECT_EQ(folderColumn(work, "title"), before);
    // The same cached object shows that the refused retitle did not count as a change.
    EXPECT_EQ(db().getFolderFromDic(work), cached);

    ASSERT_TRUE(db().exec(QStringLiteral("DROP TRIGGER refuse")));
    // No new refresh is needed: the calendar was already read as "Office" and the row still has
    // the old title, so this pass finds the difference again.
    ASSERT_TRUE(db().addCalendarFolder());
    EXPECT_EQ(folderColumn(work, "title"), QStringLiteral("Office"));
    // This time the title did change, so the cache was rebuilt and holds another object for the
    // same row.
    EXPECT_NE(db().getFolderFromDic(work), cached);
}
