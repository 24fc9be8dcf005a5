// The start's counts (folder rows, overdue counts, the Today count) read on
// connections opened ahead beside the window: what the screens take from them
// is what a serial read gives, anything that happened after their stamp makes
// them be read again, and the connections opened ahead are the ones used and
// close with the store, however early the start ends.

#include "FolderFixture.h"

#include "OpenDescriptors.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "store/CleanCloseStamp.h"
#include "store/StoreStartup.h"

#include <QFile>
#include <QMap>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace {

constexpr double kDay = 86400;

// What the folder panel and the Today button show after the start's passes.
struct Shown {
    QStringList rows;        // "idx title" of folderArray
    QMap<int, int> overdue;  // idx -> overdueCount
    int today = -1;
    bool operator==(const Shown&) const = default;
};

std::string describe(const Shown& s)
{
    QStringList out = s.rows;
    for (auto it = s.overdue.cbegin(); it != s.overdue.cend(); ++it)
        out << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
    out << QStringLiteral("today %1").arg(s.today);
    return out.join(QStringLiteral(" | ")).toStdString();
}

class StartCountTest : public FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        const double now = Clock::now();
        a_ = addFolder("A");
        b_ = gDBAccess->insertFolderWithTitle("Locked", QString(), QString(), 1, 2, true, 0, 16, 0, 0, 0, 0, true,
                                              0, 0, 1052945);
        c_ = addFolder("C");
        addNote(a_, 1, now - kDay, 0, 0);       // overdue to-do
        addNote(a_, 1, now - kDay, 1, 0);       // done: nowhere
        addNote(a_, 1, now + 3 * kDay, 0, 0);   // later: nowhere
        addNote(b_, 1, now - kDay, 0, 0);       // overdue, in the locked folder
        addNote(b_, 1, now - 2 * kDay, 0, 0);
        addNote(c_, 3, now, 0, 0);               // an anniversary today
        addNote(0, 1, now - kDay, 0, 0);         // no folder: the Today count only
        addNote(c_, 0);                          // a plain note
    }

    // What the panel's load shows now: the folder rows, their overdue
    // counts and the Today count, each taken from the start's read when it
    // holds, else read.
    static Shown shownNow()
    {
        gDBAccess->reloadFolderList();
        gDBAccess->setOverdueCountOfFolderArray();
        Shown s;
        for (const DBAccess::FolderRef& f : gDBAccess->getFolderList()) {
            s.rows << QStringLiteral("%1 %2").arg(f->idx()).arg(f->title());
            s.overdue.insert(f->idx(), f->overdueCount());
        }
        s.today = gDBAccess->getTodayCount(1);
        return s;
    }

    // The same from a store opened and read the serial way: nothing read ahead.
    static Shown serialRead()
    {
        destroySharedStore();
        QString error;
        EXPECT_TRUE(createSharedStore(&error)) << error.toStdString();
        EXPECT_FALSE(gDBAccess->hasOverduePrecount());
        return shownNow();
    }

    using Ahead = std::unique_ptr<DBAccess::ReadConnectionsAhead>;

    static void openAsAStart(Ahead* unopened = nullptr) { openSharedStoreAsAStart(unopened); }

    static void expectNothingWaiting()
    {
        EXPECT_FALSE(gDBAccess->hasFolderRowsAhead());
        EXPECT_FALSE(gDBAccess->hasOverduePrecount());
        EXPECT_FALSE(gDBAccess->hasTodayPrecount());
    }

    int a_ = 0;
    int b_ = 0;
    int c_ = 0;
};

TEST_F(StartCountTest, WhatTheStartReadAheadIsWhatASerialReadGives)
{
    struct Case {
        const char* what;
        const char* passcode;
        int today;
    };
    for (const Case& c : {Case{"no passcode", "", 5}, Case{"a passcode hides the locked folder", "1234", 3}}) {
        SCOPED_TRACE(c.what);
        gSettings.OPT_PASSCODELOCK = QString::fromLatin1(c.passcode);
        ASSERT_NO_FATAL_FAILURE(openAsAStart());
        gDBAccess->startOverduePrecount();
        gDBAccess->waitForOverduePrecount();
        ASSERT_TRUE(gDBAccess->hasFolderRowsAhead());
        ASSERT_TRUE(gDBAccess->hasOverduePrecount());
        ASSERT_TRUE(gDBAccess->hasTodayPrecount());
        const Shown ahead = shownNow();
        expectNothingWaiting();   // each taken once
        const Shown serial = serialRead();
        EXPECT_EQ(ahead, serial) << describe(ahead) << "\n" << describe(serial);
        EXPECT_EQ(ahead.overdue.value(a_), 1);
        EXPECT_EQ(ahead.overdue.value(b_), 2);
        EXPECT_EQ(ahead.overdue.value(c_), 1);
        EXPECT_EQ(ahead.today, c.today);
    }
}

// The rows, the day and the settings the start read are checked when its
// counts are taken: any of them moved since, and both counts are read afresh.
TEST_F(StartCountTest, AnythingChangedAfterTheStampMakesBothCountsBeReadAgain)
{
    struct Case {
        const char* what;
        std::function<void()> between;   // after the start's read, before the panel's load
        int overdueA;
        int today;
    };
    const double now = Clock::now();
    const QList<Case> cases = {
        {"nothing changed", [] {}, 1, 5},
        {"an overdue to-do added here", [this, now] { addNote(a_, 1, now - 3600, 0, 0); }, 2, 6},
        {"an overdue to-do written by another program",
         [this, now] {
             ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("UPDATE note SET notetype=1, nodate=0, duedate=%1 "
                                                               "WHERE notetype=0")
                                                    .arg(now - kDay, 0, 'f', 0)));
         },
         2, 7},
        {"a to-do done here",
         [this] { ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE note SET checked=1 WHERE folderidx=%1").arg(a_))); },
         0, 5},
        {"a passcode set", [] { gSettings.OPT_PASSCODELOCK = QStringLiteral("1234"); }, 0, 3},
        {"the day moved on: the anniversary is past", [now] { Clock::setFixed(now + kDay); }, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(openAsAStart());
        gDBAccess->startOverduePrecount();
        gDBAccess->waitForOverduePrecount();
        ASSERT_TRUE(gDBAccess->hasOverduePrecount());
        ASSERT_TRUE(gDBAccess->hasTodayPrecount());
        c.between();
        const Shown shown = shownNow();
        expectNothingWaiting();
        EXPECT_EQ(shown.overdue.value(a_), c.overdueA);
        EXPECT_EQ(shown.today, c.today);
        const Shown serial = serialRead();
        EXPECT_EQ(shown, serial) << describe(shown) << "\n" << describe(serial);
    }
}

// The folder rows depend on no setting: they are read as the store opens,
// before the count starts, and shown only while nothing was written since.
TEST_F(StartCountTest, TheFolderRowsReadAtTheOpenAreShownOnlyWhileUnchanged)
{
    struct Case {
        const char* what;
        std::function<void(int folder)> between;   // after the open, before the count starts
        QString title;                             // of the first folder, as shown
    };
    const QList<Case> cases = {
        {"nothing changed", [](int) {}, "A"},
        {"renamed here",
         [](int folder) {
             ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE notefolder SET title='A2' WHERE idx=%1").arg(folder)));
         },
         "A2"},
        {"renamed by another program",
         [this](int folder) {
             ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("UPDATE notefolder SET title='A3' WHERE idx=%1").arg(folder)));
         },
         "A3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(openAsAStart());
        ASSERT_TRUE(gDBAccess->hasFolderRowsAhead());   // read as its connection opened
        c.between(a_);
        gDBAccess->startOverduePrecount();
        gDBAccess->waitForOverduePrecount();
        const Shown shown = shownNow();
        expectNothingWaiting();
        EXPECT_TRUE(shown.rows.contains(QStringLiteral("%1 %2").arg(a_).arg(c.title))) << describe(shown);
        const Shown serial = serialRead();
        EXPECT_EQ(shown, serial) << describe(shown) << "\n" << describe(serial);
    }
}

// Each connection holds a descriptor on the database file: the store's own,
// the list's and the start's second one. (A connection closed while others
// hold the file keeps its descriptor until the last one closes, so the second
// one's close after the count is not seen here.)
TEST_F(StartCountTest, TheConnectionsOpenedAheadAreTheOnesReadOnAndCloseWithTheStore)
{
    destroySharedStore();
    const QString db = dbPath();
    ASSERT_TRUE(openDescriptorsOn(db).isEmpty());
    for (const bool countFirst : {false, true}) {
        SCOPED_TRACE(countFirst ? "the count started before they were opened" : "opened before the count");
        Ahead ahead;
        ASSERT_NO_FATAL_FAILURE(openAsAStart(&ahead));
        EXPECT_EQ(openDescriptorsOn(db).size(), 1);   // the store's own only
        QList<int> openedAhead;
        if (countFirst) {
            // The count waits for the second connection off the main thread.
            gDBAccess->startOverduePrecount();
            auto opening = std::async(std::launch::async, [&ahead] { ahead->open(); });
            gDBAccess->waitForOverduePrecount();
            opening.get();
            openedAhead = openDescriptorsOn(db);
        } else {
            std::async(std::launch::async, [&ahead] { ahead->open(); }).get();
            openedAhead = openDescriptorsOn(db);
            gDBAccess->startOverduePrecount();
            gDBAccess->waitForOverduePrecount();
        }
        // No connection of their own for the count or the list's later reads.
        EXPECT_EQ(openedAhead.size(), 3);
        EXPECT_EQ(openDescriptorsOn(db), openedAhead);
        ASSERT_TRUE(gDBAccess->readNoteListHead(0, 0, 1052945, {}, {}, {}, {}, 5));
        const Shown shown = shownNow();
        EXPECT_EQ(shown.overdue.value(a_), 1);
        EXPECT_EQ(shown.today, 5);
        EXPECT_EQ(openDescriptorsOn(db), openedAhead);

        destroySharedStore();
        EXPECT_TRUE(openDescriptorsOn(db).isEmpty()) << openDescriptorsOn(db).size();
    }
}

// A start that ends early (a hand-over, a failure, a quit during the count)
// leaves no connection behind and the file closed cleanly; connections never
// opened leave the count to open its own.
TEST_F(StartCountTest, AnEarlyEndJoinsTheThreadsAndClosesEveryConnection)
{
    destroySharedStore();
    const QString db = dbPath();
    const QString stamp = CleanCloseStamp::pathFor(db);
    struct Case {
        const char* what;
        bool openAhead;
        std::function<void()> run;   // on the shared store opened as a start opens it
    };
    const auto countAndTake = [this] {
        gDBAccess->startOverduePrecount();
        gDBAccess->waitForOverduePrecount();
        ASSERT_TRUE(gDBAccess->hasTodayPrecount());
        EXPECT_EQ(shownNow().today, 5);
    };
    const QList<Case> cases = {
        {"ended before the count", true, [] {}},
        {"ended while the count reads", true, [] { gDBAccess->startOverduePrecount(); }},
        {"ended after the count", true, countAndTake},
        {"connections dropped unopened: the count opens its own", false, countAndTake},
    };
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Ahead ahead;
            ASSERT_NO_FATAL_FAILURE(openAsAStart(c.openAhead ? nullptr : &ahead));
            ahead.reset();
            c.run();
            destroySharedStore();
            EXPECT_TRUE(openDescriptorsOn(db).isEmpty()) << openDescriptorsOn(db).size();
            EXPECT_TRUE(QFile::exists(stamp));
        }
        {
            // Closed before its connections were opened: the close waits for
            // the thread that opens them, which then opens nothing.
            SCOPED_TRACE("closed before the connections were opened");
            Ahead ahead;
            ASSERT_NO_FATAL_FAILURE(openAsAStart(&ahead));
            auto opening = std::async(std::launch::async, [&ahead] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ahead->open();
                ahead.reset();
            });
            destroySharedStore();
            opening.get();
            EXPECT_TRUE(openDescriptorsOn(db).isEmpty()) << openDescriptorsOn(db).size();
            EXPECT_TRUE(QFile::exists(stamp));
        }
        // Opened beside the window and never handed over.
        OpenedStore opened = std::async(std::launch::async, [] { return openExistingStore(); }).get();
        ASSERT_TRUE(opened.store);
        opened = {};
        EXPECT_TRUE(openDescriptorsOn(db).isEmpty()) << openDescriptorsOn(db).size();
        EXPECT_TRUE(QFile::exists(stamp));
    }
}

} // namespace
