// Notes go up with the time of their last change, which the service keeps as
// sent. When both sides changed a note between two runs, the later change
// wins, whichever side made it; so also for rows left by an earlier version,
// whose notes went up with the time 0. A note changed on neither side is left
// alone when the service lists it again. The later change wins whatever last
// wrote the note's row, though a row's two times are seldom one instant.
//
// Every case starts with device A's note "Alpha" ("one") in "Work", synced to
// the service and down to device B.

#include "TwoStores.h"

#include "model/settingsblock/SyncSite.h"
#include "platform/core/Clock.h"
#include "store/DBAccess.h"
#include "store/DBStatement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <tuple>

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

// A note here, its row and its copy on the service.
struct Snapshot {
    QString text;
    double regdate = 0;
    double servupdate = 0, localupdate = 0;
    int bits = -1;
    QString servnoteid;
    int32_t usn = 0;
    int64_t updated = -1;   // the service's copy's time
};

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
        use(A);
        const QString was = text(note("Alpha"));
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
        EXPECT_EQ(text(note("Alpha")), was);
        std::optional<Data_SyncNote> row = rowOf("Alpha");
        ASSERT_TRUE(row);
        ASSERT_EQ(row->servupdate(), 0);
        const std::optional<edam::Note> s = serviceNote("Alpha", false);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->updated, 0);
    }

    // The service's copy of that guid, with its content.
    std::optional<edam::Note> serviceCopy(const std::string& guid)
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        if (!service.account().notes().count(guid))
            return std::nullopt;
        return service.account().note(guid, true, false, false, false);
    }

    // The open store's note, its row and the service's copy the row names.
    Snapshot snapshotOf(int noteIdx)
    {
        Snapshot s;
        s.text = text(noteIdx);
        const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(noteIdx);
        s.regdate = n ? n->regdate().value_or(-1) : -1;
        if (const std::optional<Data_SyncNote> row = gDBAccess->getNoteFromSyncDBByLocalNoteIdx(noteIdx, account())) {
            s.servupdate = row->servupdate();
            s.localupdate = row->localupdate();
            s.bits = row->beLUpdated();
            s.servnoteid = row->servnoteid();
            if (const std::optional<edam::Note> m = serviceCopy(row->servnoteid().toStdString())) {
                s.usn = m->updateSequenceNum;
                s.updated = m->updated;
            }
        }
        return s;
    }

    // A run that reads everything the service holds, the open store's notes
    // among it, changes neither the note nor its copy.
    void fullListingLeavesAlone(int noteIdx)
    {
        const Snapshot before = snapshotOf(noteIdx);
        ASSERT_GT(before.regdate, 0);
        ASSERT_FALSE(before.servnoteid.isEmpty());
        ASSERT_EQ(before.servupdate, double(before.updated / 1000));   // the row holds the service's time
        const int writes = service.callCount("createNote") + service.callCount("updateNote");

        Data_SyncUser user = account();
        user.setLastupdatecount(0);
        ASSERT_TRUE(gDBAccess->updateSyncUser(user));
        SYNC_OK(A);

        const Snapshot after = snapshotOf(noteIdx);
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

TEST_P(UnchangedNoteTest, ARunThatListsItAgainNeitherSendsNorFetchesIt)
{
    ASSERT_NO_FATAL_FAILURE(GetParam().lastChange(*this));
    advance(60);
    use(A);
    ASSERT_NO_FATAL_FAILURE(fullListingLeavesAlone(note("Alpha")));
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

// ---- Whatever last wrote the row, the later edit wins -------------------------------
//
// A row's two times are one instant only when this app sent the note: a note
// taken in keeps the service copy's time and the time it came down here, a
// row of an earlier version holds no service time, and a rolled to-do copy
// goes up with its due time, days ahead. Here a day passes between the write
// and its run and between that run and the other device's, far more than the
// 100 s between the two edits that then meet on device A.

enum class Writer { Edit, Move, EarlierVersion, RollCopy };   // what last reached both devices
enum class Way { SentFromA, TakenInOnA };                     // who sent it: A itself, or B
enum class Later { OnA, OnTheService, Neither };              // the later edit: A's, B's sent before A's run, none

using RowCase = std::tuple<Writer, Way, Later>;

const char* const kWriters[] = {"Edit", "Move", "EarlierVersion", "RollCopy"};
const char* const kWays[] = {"SentFromA", "TakenInOnA"};
const char* const kLaters[] = {"LaterOnA", "LaterOnTheService", "EditedNowhere"};
void PrintTo(Writer w, std::ostream* os) { *os << kWriters[int(w)]; }
void PrintTo(Way w, std::ostream* os) { *os << kWays[int(w)]; }
void PrintTo(Later l, std::ostream* os) { *os << kLaters[int(l)]; }

std::string caseName(const ::testing::TestParamInfo<RowCase>& info)
{
    const auto [w, way, later] = info.param;
    return std::string(kWriters[int(w)]) + kWays[int(way)] + kLaters[int(later)];
}

class RowTimesTest : public EditTimes, public ::testing::WithParamInterface<RowCase> {
protected:
    static constexpr double kDay = 86400;

    bool rolled() const { return std::get<0>(GetParam()) == Writer::RollCopy; }
    const char* title() const { return rolled() ? "Pay rent" : "Alpha"; }
    // The note both edits change in the open store: "Alpha", or the copy
    // "Pay rent" rolled forward to, the one due last.
    int subject()
    {
        DBStatement st(gDBAccess->handle(),
                       QStringLiteral("SELECT idx FROM note WHERE title = ? ORDER BY IFNULL(duedate, 0) DESC LIMIT 1"));
        st.bindText(1, QString::fromLatin1(title()));
        return st.next() ? st.columnInt(0) : -1;
    }

    void write(Writer w, Way way)
    {
        const Device sender = way == Way::SentFromA ? A : B;
        use(sender);
        switch (w) {
        case Writer::Edit:
        case Writer::EarlierVersion:
            ASSERT_NO_FATAL_FAILURE(edit(note("Alpha"), QStringLiteral("written")));
            break;
        case Writer::Move: {
            const int home = makeFolder(QStringLiteral("Home"));
            ASSERT_GT(home, 0);
            std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(note("Alpha"));
            ASSERT_TRUE(n);
            n->setFolderidx(home);
            n->setRegdate(Clock::now());
            ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*n, false));
            break;
        }
        case Writer::RollCopy:
            // A weekly to-do due in an hour, rolled forward two days on: its
            // copy, due a week on, goes up with that time as its own.
            ASSERT_GT(addTodo(QStringLiteral("Pay rent"), std::floor(Clock::now() / 60) * 60 + 3600, 1), 0);
            advance(2 * kDay);
            ASSERT_EQ(rollForward().copiesStored, 1);
            break;
        }
        advance(kDay);
        SYNC_OK(sender);
        advance(kDay);
        SYNC_OK(sender == A ? B : A);
        if (w == Writer::EarlierVersion) {
            ASSERT_NO_FATAL_FAILURE(leftByAnEarlierVersion());
        }
        advance(60);
    }

    void editOn(Device d, const QString& body)
    {
        use(d);
        ASSERT_NO_FATAL_FAILURE(edit(subject(), body));
    }
};

TEST_P(RowTimesTest, BothDevicesAndTheServiceHoldTheLaterEdit)
{
    const auto [writer, way, later] = GetParam();
    ASSERT_NO_FATAL_FAILURE(write(writer, way));
    use(A);
    ASSERT_GT(subject(), 0);
    if (later == Later::Neither) {
        ASSERT_NO_FATAL_FAILURE(fullListingLeavesAlone(subject()));
        return;
    }
    const std::string guid = snapshotOf(subject()).servnoteid.toStdString();
    ASSERT_FALSE(guid.empty());
    const int copies = serviceNoteCount(title());

    const QString onA = QStringLiteral("from A"), onB = QStringLiteral("from B");
    if (later == Later::OnA) {
        ASSERT_NO_FATAL_FAILURE(editOn(B, onB));
        SYNC_OK(B);
        advance(100);
        ASSERT_NO_FATAL_FAILURE(editOn(A, onA));
    } else {
        ASSERT_NO_FATAL_FAILURE(editOn(A, onA));
        advance(100);
        ASSERT_NO_FATAL_FAILURE(editOn(B, onB));
        SYNC_OK(B);
    }
    advance(60);
    SYNC_OK(A);

    const std::string want = (later == Later::OnA ? onA : onB).toStdString();
    EXPECT_EQ(text(subject()).toStdString(), want);
    const std::optional<edam::Note> copy = serviceCopy(guid);
    ASSERT_TRUE(copy);
    EXPECT_EQ(bodyOf(*copy).toStdString(), want);
    EXPECT_EQ(serviceNoteCount(title()), copies);
    EXPECT_EQ(snapshotOf(subject()).bits, 0);
    advance(60);
    SYNC_OK(B);
    EXPECT_EQ(text(subject()).toStdString(), want);
}

INSTANTIATE_TEST_SUITE_P(RowWriters, RowTimesTest,
                         ::testing::Combine(::testing::Values(Writer::Edit, Writer::Move, Writer::EarlierVersion,
                                                              Writer::RollCopy),
                                            ::testing::Values(Way::SentFromA, Way::TakenInOnA),
                                            ::testing::Values(Later::OnA, Later::OnTheService, Later::Neither)),
                         caseName);

} // namespace
