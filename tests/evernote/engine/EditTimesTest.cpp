// Notes go up with the time of their last change, which the service keeps as
// sent. When both sides changed a note between two runs, the later change
// wins, whichever side made it; so also for rows left by an earlier version,
// whose notes went up with the time 0. A note changed on neither side is left
// alone when the service lists it again.
//
// Every case starts with device A's note "Alpha" ("one") in "Work", synced to
// the service and down to device B.

#include "TwoStores.h"

#include "model/settingsblock/SyncSite.h"
#include "platform/core/Clock.h"
#include "store/DBAccess.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Who changes the note: this device (A), another client of the service, or
// this app on device B (which syncs right after its change).
enum class Side { App, AnotherClient, OtherDevice };

QString textOf(Side s)
{
    switch (s) {
    case Side::App: return QStringLiteral("from the app");
    case Side::AnotherClient: return QStringLiteral("from another client");
    case Side::OtherDevice: return QStringLiteral("from the other device");
    }
    return {};
}

int64_t nowMs() { return int64_t(Clock::now()) * 1000; }

class EditTimes : public TwoStores {
public:
    void SetUp() override
    {
        TwoStores::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        const int work = makeFolder("Work");
        ASSERT_GT(work, 0);
        ASSERT_GT(makeNote(work, "Alpha", "one"), 0);
        SYNC_OK(A);
        advance(60);
        SYNC_OK(B);
        advance(60);
        use(A);
    }

    std::string guidOf(const std::string& title)
    {
        const std::optional<edam::Note> n = serviceNote(title, false);
        return n ? n->guid : std::string();
    }

    // Another client changes the service's copy and sends its time of the change.
    void changeOnTheService(const std::string& title, const QString& text)
    {
        const std::string guid = guidOf(title);
        ASSERT_FALSE(guid.empty());
        std::lock_guard<std::mutex> lock(service.account().mutex());
        edam::Note n = service.account().note(guid, true, false, false, false);
        n.__set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note>" + text.toStdString() + "</en-note>");
        n.__set_updated(nowMs());
        service.account().updateNote(n);
    }

    void change(Side s, const QString& text)
    {
        switch (s) {
        case Side::App:
            use(A);
            edit(note("Alpha"), text);
            break;
        case Side::AnotherClient:
            changeOnTheService("Alpha", text);
            break;
        case Side::OtherDevice:
            use(B);
            edit(note("Alpha"), text);
            SYNC_OK(B);
            break;
        }
    }

    std::optional<Data_SyncNote> rowOf(const QString& title)
    {
        return gDBAccess->getNoteFromSyncDBByLocalNoteIdx(note(title), account());
    }

    // "Alpha" as an earlier version left it: it went up with the time 0,
    // which the service kept, and both devices' rows hold 0.
    void leftByAnEarlierVersion()
    {
        {
            const std::string guid = guidOf("Alpha");
            ASSERT_FALSE(guid.empty());
            std::lock_guard<std::mutex> lock(service.account().mutex());
            edam::Note n = service.account().note(guid, true, false, false, false);
            n.__set_updated(0);
            service.account().updateNote(n);
        }
        for (Device d : {A, B}) {
            use(d);
            std::optional<Data_SyncNote> row = rowOf("Alpha");
            ASSERT_TRUE(row);
            row->setServupdate(0);
            ASSERT_TRUE(row->updateToDB(SyncSite::NoteService));
        }
        // Both take in the listing of that copy, which changes nothing.
        SYNC_OK(A);
        advance(60);
        SYNC_OK(B);
        advance(60);
        use(A);
        EXPECT_EQ(text(note("Alpha")), "one");
        std::optional<Data_SyncNote> row = rowOf("Alpha");
        ASSERT_TRUE(row);
        ASSERT_EQ(row->servupdate(), 0);
        const std::optional<edam::Note> s = serviceNote("Alpha", false);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->updated, 0);
    }
};

// ---- Both sides changed the note: the later change wins -----------------------------

struct OrderCase {
    const char* name;
    bool earlierVersion;   // the note as an earlier version left it
    Side first;            // the first change; the second comes 100 s later
    Side second;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class LaterChangeWinsTest : public EditTimes, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(LaterChangeWinsTest, BothDevicesAndTheServiceHoldTheLaterChange)
{
    const OrderCase c = GetParam();
    if (c.earlierVersion) {
        ASSERT_NO_FATAL_FAILURE(leftByAnEarlierVersion());
    }
    ASSERT_NO_FATAL_FAILURE(change(c.first, textOf(c.first)));
    advance(100);
    ASSERT_NO_FATAL_FAILURE(change(c.second, textOf(c.second)));
    advance(60);

    SYNC_OK(A);
    const QString want = textOf(c.second);
    EXPECT_EQ(text(note("Alpha")).toStdString(), want.toStdString());
    const std::optional<edam::Note> s = serviceNote("Alpha");
    ASSERT_TRUE(s);
    EXPECT_EQ(bodyOf(*s).toStdString(), want.toStdString());
    EXPECT_EQ(serviceNoteCount("Alpha"), 1);
    // The row holds the time the service's copy holds: a real one.
    const std::optional<Data_SyncNote> row = rowOf("Alpha");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->servupdate(), double(s->updated / 1000));
    EXPECT_GT(row->servupdate(), 0);
    EXPECT_EQ(row->beLUpdated(), 0);
    if (c.second == Side::App) {
        // It went up with the time of the change here.
        const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(note("Alpha"));
        ASSERT_TRUE(n);
        EXPECT_EQ(s->updated, int64_t(n->regdate().value_or(0) * 1000));
    }

    advance(60);
    SYNC_OK(B);
    EXPECT_EQ(text(note("Alpha")).toStdString(), want.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Orders, LaterChangeWinsTest,
    ::testing::Values(OrderCase{"AnotherClientThenTheApp", false, Side::AnotherClient, Side::App},
                      OrderCase{"TheAppThenAnotherClient", false, Side::App, Side::AnotherClient},
                      OrderCase{"TheOtherDeviceThenTheApp", false, Side::OtherDevice, Side::App},
                      OrderCase{"TheAppThenTheOtherDevice", false, Side::App, Side::OtherDevice},
                      OrderCase{"EarlierVersionAnotherClientThenTheApp", true, Side::AnotherClient, Side::App},
                      OrderCase{"EarlierVersionTheAppThenAnotherClient", true, Side::App, Side::AnotherClient},
                      OrderCase{"EarlierVersionTheOtherDeviceThenTheApp", true, Side::OtherDevice, Side::App},
                      OrderCase{"EarlierVersionTheAppThenTheOtherDevice", true, Side::App, Side::OtherDevice}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Changed on neither side: left alone -------------------------------------------

struct SteadyCase {
    const char* name;
    // How "Alpha" last reached both sides before the run that re-reads it.
    void (*lastChange)(EditTimes&);
};

void PrintTo(const SteadyCase& c, std::ostream* os) { *os << c.name; }

class UnchangedNoteTest : public EditTimes, public ::testing::WithParamInterface<SteadyCase> {};

struct Snapshot {
    QString text;
    double regdate = 0;
    double servupdate = 0, localupdate = 0;
    int bits = -1;
    QString servnoteid;
    int32_t usn = 0;
    int64_t updated = -1;   // the service's copy's time
};

TEST_P(UnchangedNoteTest, ARunThatListsItAgainNeitherSendsNorFetchesIt)
{
    ASSERT_NO_FATAL_FAILURE(GetParam().lastChange(*this));
    advance(60);
    use(A);
    const auto snapshot = [this] {
        Snapshot s;
        s.text = text(note("Alpha"));
        const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(note("Alpha"));
        s.regdate = n ? n->regdate().value_or(-1) : -1;
        if (const std::optional<Data_SyncNote> row = rowOf("Alpha")) {
            s.servupdate = row->servupdate();
            s.localupdate = row->localupdate();
            s.bits = row->beLUpdated();
            s.servnoteid = row->servnoteid();
        }
        if (const std::optional<edam::Note> m = serviceNote("Alpha", false)) {
            s.usn = m->updateSequenceNum;
            s.updated = m->updated;
        }
        return s;
    };
    const Snapshot before = snapshot();
    ASSERT_GT(before.regdate, 0);
    ASSERT_FALSE(before.servnoteid.isEmpty());
    ASSERT_EQ(before.servupdate, double(before.updated / 1000));   // the row holds the service's time
    const int writes = service.callCount("createNote") + service.callCount("updateNote");

    // The next run reads everything the service holds, "Alpha" among it.
    Data_SyncUser user = account();
    user.setLastupdatecount(0);
    ASSERT_TRUE(gDBAccess->updateSyncUser(user));
    SYNC_OK(A);

    const Snapshot after = snapshot();
    EXPECT_EQ(after.text, before.text);
    EXPECT_EQ(after.regdate, before.regdate);   // not written from the service's copy
    EXPECT_EQ(after.servupdate, before.servupdate);
    EXPECT_EQ(after.localupdate, before.localupdate);
    EXPECT_EQ(after.bits, 0);
    EXPECT_EQ(after.servnoteid, before.servnoteid);
    EXPECT_EQ(after.usn, before.usn);   // not sent
    EXPECT_EQ(after.updated, before.updated);
    EXPECT_EQ(service.callCount("createNote") + service.callCount("updateNote"), writes);
}

INSTANTIATE_TEST_SUITE_P(
    LastChanges, UnchangedNoteTest,
    ::testing::Values(
        SteadyCase{"SentFromTheApp",
                   [](EditTimes& t) {
                       // It went up with the time it was written here.
                       const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(t.note("Alpha"));
                       const std::optional<edam::Note> s = t.serviceNote("Alpha", false);
                       ASSERT_TRUE(n && s);
                       ASSERT_EQ(s->updated, int64_t(n->regdate().value_or(0) * 1000));
                   }},
        SteadyCase{"ChangedInTheAppAndSent",
                   [](EditTimes& t) {
                       t.change(Side::App, QStringLiteral("two"));
                       ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
                       ASSERT_EQ(t.lastResult, 1);
                   }},
        SteadyCase{"ChangedByAnotherClient",
                   [](EditTimes& t) {
                       t.changeOnTheService("Alpha", QStringLiteral("two"));
                       ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
                       ASSERT_EQ(t.lastResult, 1);
                       ASSERT_EQ(t.text(t.note("Alpha")).toStdString(), "two");
                   }},
        SteadyCase{"ChangedOnTheOtherDevice",
                   [](EditTimes& t) {
                       t.change(Side::OtherDevice, QStringLiteral("two"));
                       t.advance(60);
                       ASSERT_NO_FATAL_FAILURE(t.sync(TwoStores::A));
                       ASSERT_EQ(t.lastResult, 1);
                       ASSERT_EQ(t.text(t.note("Alpha")).toStdString(), "two");
                   }},
        SteadyCase{"LeftByAnEarlierVersion",
                   [](EditTimes& t) { ASSERT_NO_FATAL_FAILURE(t.leftByAnEarlierVersion()); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
