// Two devices through one Drive, whatever last wrote a note's row here: when
// both devices edited the note, the later edit ends on both and on Drive; a
// note edited nowhere is neither sent nor fetched when a run lists it again.
//
// A row's two times are never one instant on Drive: a note sent from here
// keeps its last edit and the document's time after the upload, one taken in
// the document's time and the time it came down, and a rolled to-do copy its
// due time, days ahead. A day passes between a write and its run and between
// that run and the other device's, far more than the minute between the two
// edits that then meet in a run here.

#include "TwoDevicesFixture.h"

#include "store/DBAccess.h"

#include <cmath>
#include <ostream>
#include <tuple>

namespace {

enum class Writer { Edit, Move, RollCopy };          // what last reached both devices
enum class Way { SentFromHere, TakenInHere };         // who sent it: this device, or the other
enum class Later { Here, OnDrive, Neither };          // the later edit: this device's, the other's sent first, none

using RowCase = std::tuple<Writer, Way, Later>;

const char* const kWriters[] = {"Edit", "Move", "RollCopy"};
const char* const kWays[] = {"SentFromHere", "TakenInHere"};
const char* const kLaters[] = {"LaterHere", "LaterOnDrive", "EditedNowhere"};
void PrintTo(Writer w, std::ostream* os) { *os << kWriters[int(w)]; }
void PrintTo(Way w, std::ostream* os) { *os << kWays[int(w)]; }
void PrintTo(Later l, std::ostream* os) { *os << kLaters[int(l)]; }

std::string caseName(const ::testing::TestParamInfo<RowCase>& info)
{
    const auto [w, way, later] = info.param;
    return std::string(kWriters[int(w)]) + kWays[int(way)] + kLaters[int(later)];
}

int linesEndingWith(const QStringList& lines, const QString& end)
{
    int n = 0;
    for (const QString& line : lines)
        n += line.endsWith(end) ? 1 : 0;
    return n;
}

} // namespace

class TwoDevicesRowTimesTest : public TwoDevicesTest, public ::testing::WithParamInterface<RowCase> {
protected:
    bool rolled() const { return std::get<0>(GetParam()) == Writer::RollCopy; }
    // The note both edits change: "Plan", or the copy "Pay rent" rolled forward to.
    QString title() const { return rolled() ? QStringLiteral("Pay rent") : QStringLiteral("Plan"); }
    int subject() const { return rolled() ? PeerNotes::newestCopyIdx(title()) : PeerNotes::noteIdx(title()); }
    // The words of an edit of that note, here or on the other device.
    QStringList edit(const QString& body) const
    {
        return {rolled() ? QStringLiteral("edit-copy") : QStringLiteral("edit-note"), title(), body};
    }

    void write(Writer w, Way way)
    {
        const double due = std::floor(Clock::now() / 60) * 60 + 3600;
        const QStringList ops = w == Writer::Move ? QStringList{QStringLiteral("move-note"), QStringLiteral("Plan"),
                                                                QStringLiteral("Home")}
                                                  : QStringList{QStringLiteral("edit-note"), QStringLiteral("Plan"),
                                                                QStringLiteral("Plan\nwritten")};
        nextMinute();
        if (way == Way::SentFromHere) {
            if (w == Writer::RollCopy) {
                // A weekly to-do due in an hour, rolled forward two days on:
                // its copy, due a week on, has that time as its own.
                ASSERT_TRUE(PeerNotes::addTodo(QString(), QStringLiteral("Pay rent"), due, 1));
                nextDays(2);
                ASSERT_EQ(PeerNotes::rollForward(), 1);
            } else {
                ASSERT_TRUE(applyHere(ops));
            }
            nextDays(1);
            ASSERT_EQ(here(), SyncResult::Done);
            nextDays(1);
            ASSERT_EQ(peerSync(), SyncResult::Done);
        } else {
            if (w == Writer::RollCopy) {
                peer(todoOps("", "Pay rent", due, 1));
                nextDays(2);
                ASSERT_EQ(peerNumber({QStringLiteral("roll")}, QStringLiteral("rolled")), 1);
            } else {
                peer(ops);
            }
            nextDays(1);
            ASSERT_EQ(peerSync(), SyncResult::Done);
            nextDays(1);
            ASSERT_EQ(here(), SyncResult::Done);
        }
        ASSERT_EQ(asText(peerContents()), asText(PeerNotes::contents()));
    }
};

TEST_P(TwoDevicesRowTimesTest, BothDevicesAndDriveHoldTheLaterEdit)
{
    const auto [writer, way, later] = GetParam();
    ASSERT_NO_FATAL_FAILURE(bothInStep());
    ASSERT_NO_FATAL_FAILURE(write(writer, way));
    ASSERT_GT(subject(), 0);
    const int copies = documents(title());

    if (later == Later::Neither) {
        // The next run reads the whole changes feed, the note's document among it.
        const std::optional<Data_Note> note = gDBAccess->getNoteWithIdx(subject());
        const std::optional<Data_SyncNote> row = gDBAccess->getNoteFromSyncDBByLocalNoteIdx(subject(), storedAccount());
        ASSERT_TRUE(note && row);
        ASSERT_EQ(row->beLUpdated(), 0);
        const QStringList mine = PeerNotes::contents();
        Data_SyncUser user = storedAccount();
        user.setLastupdatecount(0);
        ASSERT_TRUE(gDBAccess->updateSyncUser(user));
        const int sent = requestsTo(QString(), QStringLiteral("/upload/"));
        const int fetched = requestsTo(QStringLiteral("GET"), QStringLiteral("/export/"));
        ASSERT_EQ(here(), SyncResult::Done);
        EXPECT_EQ(requestsTo(QString(), QStringLiteral("/upload/")), sent);
        EXPECT_EQ(requestsTo(QStringLiteral("GET"), QStringLiteral("/export/")), fetched);
        EXPECT_EQ(asText(PeerNotes::contents()), asText(mine));
        const std::optional<Data_Note> noteAfter = gDBAccess->getNoteWithIdx(subject());
        const std::optional<Data_SyncNote> rowAfter =
            gDBAccess->getNoteFromSyncDBByLocalNoteIdx(subject(), storedAccount());
        ASSERT_TRUE(noteAfter && rowAfter);
        EXPECT_EQ(noteAfter->regdate(), note->regdate());
        EXPECT_EQ(rowAfter->servupdate(), row->servupdate());
        EXPECT_EQ(rowAfter->localupdate(), row->localupdate());
        EXPECT_EQ(rowAfter->beLUpdated(), 0);
        return;
    }

    const QString fromHere = title() + QStringLiteral("\nfrom here");
    const QString fromThere = title() + QStringLiteral("\nfrom there");
    if (later == Later::Here) {
        ASSERT_EQ(peerSync(edit(fromThere)), SyncResult::Done);
        nextMinute();
        ASSERT_TRUE(applyHere(edit(fromHere)));
    } else {
        nextMinute();
        ASSERT_TRUE(applyHere(edit(fromHere)));
        ASSERT_EQ(peerSync(edit(fromThere)), SyncResult::Done);
    }
    ASSERT_EQ(here(), SyncResult::Done);
    ASSERT_EQ(peerSync(), SyncResult::Done);

    QString want = later == Later::Here ? fromHere : fromThere;
    QString lost = later == Later::Here ? fromThere : fromHere;
    want.replace(QLatin1Char('\n'), QLatin1Char('|'));
    lost.replace(QLatin1Char('\n'), QLatin1Char('|'));
    const QStringList mine = PeerNotes::contents();
    EXPECT_EQ(asText(peerContents()), asText(mine));
    EXPECT_EQ(linesEndingWith(mine, QStringLiteral(": ") + want), 1) << asText(mine);
    EXPECT_EQ(linesEndingWith(mine, QStringLiteral(": ") + lost), 0) << asText(mine);
    EXPECT_EQ(documents(title()), copies);
}

INSTANTIATE_TEST_SUITE_P(RowWriters, TwoDevicesRowTimesTest,
                         ::testing::Combine(::testing::Values(Writer::Edit, Writer::Move, Writer::RollCopy),
                                            ::testing::Values(Way::SentFromHere, Way::TakenInHere),
                                            ::testing::Values(Later::Here, Later::OnDrive, Later::Neither)),
                         caseName);
