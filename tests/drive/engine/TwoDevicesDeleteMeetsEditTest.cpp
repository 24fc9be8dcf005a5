// Two devices through one fake Drive: a note deleted on one while the other
// edits or moves it (or moved on one while edited on the other), in both
// orders. Afterwards both stores hold what the later of the two changes left,
// Drive holds it once (or not at all), and every run ends done.
//
// The first table: the other device acts first in sync order: it makes its
// change and syncs. This device makes its own change either before that (and
// syncs only after it) or after it; then both sync until nothing moves.
//
// The second table: the other device deletes the note (its sync moves the
// document to Drive's trash) while this device edits or moves it, a minute or
// an hour apart, and either device's change reaches Drive first.
//
// A step that fails changes nothing on either side in that run: a note
// deleted here whose later document cannot come down stays deleted here and
// live on Drive, and comes down at the next run. A note moved and then
// deleted on the other device never comes back here by the move.

#include "TwoDevicesFixture.h"

#include "sync/SyncErrorList.h"

#include <algorithm>
#include <atomic>

namespace {

enum class Act { Edit, Move, Delete };

struct Case {
    Act there;          // the other device, synced first
    Act here;           // this device, synced after it
    bool hereIsLater;   // this device's change made after the other's (else before it)
};

const char* word(Act a)
{
    switch (a) {
    case Act::Edit: return "Edited";
    case Act::Move: return "Moved";
    case Act::Delete: return "Deleted";
    }
    return "";
}

std::string caseName(const Case& c)
{
    const std::string there = std::string(word(c.there)) + "There";
    const std::string here = std::string(word(c.here)) + "Here";
    return c.hereIsLater ? there + "Then" + here : here + "Then" + there;
}

QStringList ops(Act a, const char* body)
{
    switch (a) {
    case Act::Edit: return {QStringLiteral("edit-note"), QStringLiteral("Plan"), QString::fromUtf8(body)};
    case Act::Move: return {QStringLiteral("move-note"), QStringLiteral("Plan"), QStringLiteral("Home")};
    case Act::Delete: return {QStringLiteral("delete-note"), QStringLiteral("Plan")};
    }
    return {};
}

class DeleteMeetsChange : public TwoDevicesTest {
protected:
    // Both stores hold what the winning change left (editedText: the edited
    // note's text), and Drive holds the note once, in the winner's folder,
    // or not at all.
    void expectWinnerHolds(Act winner, const QString& editedText)
    {
        QStringList want{QStringLiteral("/Loose: Loose|end"), QStringLiteral("Home/Keep: Keep|safe")};
        if (winner != Act::Delete) {
            const QString folder = winner == Act::Move ? QStringLiteral("Home") : QStringLiteral("Work");
            const QString text = winner == Act::Edit ? editedText : QStringLiteral("Plan|first");
            want.append(folder + QStringLiteral("/Plan: ") + text);
        }
        want.sort();
        want << QStringLiteral("[folder] Home") << QStringLiteral("[folder] Work");
        EXPECT_EQ(asText(PeerNotes::contents()), asText(want));
        EXPECT_EQ(asText(peerContents()), asText(want));
        EXPECT_EQ(documents(QStringLiteral("Plan")), winner == Act::Delete ? 0 : 1);
        if (winner != Act::Delete) {
            // In the later side's folder on Drive too.
            const QString folderId = this->folderId(winner == Act::Move ? QStringLiteral("Home") : QStringLiteral("Work"));
            for (const FakeDriveFile& f : fake->files())
                if (f.mimeType == kDriveDocumentMimeType && !f.trashed && f.title == QLatin1String("Plan"))
                    EXPECT_EQ(f.parents, QStringList{folderId});
        }
    }
};

class TwoDevicesDeleteMeetsEditTest : public DeleteMeetsChange, public ::testing::WithParamInterface<Case> {};

TEST_P(TwoDevicesDeleteMeetsEditTest, TheLaterChangeHoldsOnBothDevicesAndDrive)
{
    const Case c = GetParam();
    ASSERT_NO_FATAL_FAILURE(bothInStep());
    const QStringList thereOps = ops(c.there, "Plan\nedited there");
    const QStringList hereOps = ops(c.here, "Plan\nedited here");
    if (c.hereIsLater) {
        ASSERT_EQ(peerSync(thereOps), SyncResult::Done);
        nextMinute();
        ASSERT_TRUE(applyHere(hereOps));
    } else {
        nextMinute();
        ASSERT_TRUE(applyHere(hereOps));
        ASSERT_EQ(peerSync(thereOps), SyncResult::Done);
    }
    ASSERT_EQ(here(), SyncResult::Done);
    ASSERT_EQ(peerSync(), SyncResult::Done);
    ASSERT_EQ(here(), SyncResult::Done);
    ASSERT_EQ(peerSync(), SyncResult::Done);

    expectWinnerHolds(c.hereIsLater ? c.here : c.there,
                      c.hereIsLater ? QStringLiteral("Plan|edited here") : QStringLiteral("Plan|edited there"));
}

INSTANTIATE_TEST_SUITE_P(
    EitherOrder, TwoDevicesDeleteMeetsEditTest,
    ::testing::Values(Case{Act::Delete, Act::Edit, true}, Case{Act::Delete, Act::Edit, false},
                      Case{Act::Delete, Act::Move, true}, Case{Act::Delete, Act::Move, false},
                      Case{Act::Edit, Act::Delete, true}, Case{Act::Edit, Act::Delete, false},
                      Case{Act::Move, Act::Delete, true}, Case{Act::Move, Act::Delete, false},
                      Case{Act::Edit, Act::Move, true}, Case{Act::Edit, Act::Move, false},
                      Case{Act::Move, Act::Edit, true}, Case{Act::Move, Act::Edit, false}),
    [](const auto& info) { return caseName(info.param); });

struct TrashCase {
    Act here;              // Edit or Move, here
    bool hereIsLater;      // this device's change made after the deletion there
    int apartSeconds;      // between the two changes
    bool hereSyncsFirst;   // this device's change reaches Drive first
};

std::string trashCaseName(const TrashCase& c)
{
    const std::string here = std::string(word(c.here)) + "Here";
    const std::string there = "TrashedThere";
    return (c.hereIsLater ? there + "Then" + here : here + "Then" + there)
        + (c.apartSeconds < 3600 ? "_AMinuteApart" : "_AnHourApart")
        + (c.hereSyncsFirst ? "_HereSyncsFirst" : "_ThereSyncsFirst");
}

class TwoDevicesTrashMeetsEditTest : public DeleteMeetsChange, public ::testing::WithParamInterface<TrashCase> {
protected:
    // Both devices and the fake at that time (not before now).
    void moveTo(double when)
    {
        Clock::advance(when - Clock::now());
        fake->setNow(QDateTime::fromMSecsSinceEpoch(qint64(Clock::now() * 1000), Qt::UTC));
    }
    // The other device runs ops and syncs now; its run's result.
    int peerSyncsNow(const QStringList& ops)
    {
        for (const QString& line : peer(ops + QStringList{QStringLiteral("sync")}))
            if (line.startsWith(QLatin1String("result ")))
                return line.mid(7).toInt();
        return -1;
    }
};

TEST_P(TwoDevicesTrashMeetsEditTest, TheLaterChangeHoldsOnBothDevicesAndDrive)
{
    const TrashCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(bothInStep());
    const QStringList hereOps = ops(c.here, "Plan\nedited here");
    const QStringList deleteOps = ops(Act::Delete, "");
    const double start = Clock::now() + 60;
    const double hereAt = start + (c.hereIsLater ? c.apartSeconds : 0);
    const double thereAt = start + (c.hereIsLater ? 0 : c.apartSeconds);
    // The device that syncs first sends its change at once; the other's
    // change is made at its own time, before or after that sync.
    if (c.hereSyncsFirst) {
        if (c.hereIsLater) {
            moveTo(thereAt);
            peer(deleteOps);
        }
        moveTo(hereAt);
        ASSERT_TRUE(applyHere(hereOps));
        ASSERT_EQ(runSync(), SyncResult::Done);
        if (!c.hereIsLater) {
            moveTo(thereAt);
            peer(deleteOps);
        }
        ASSERT_EQ(peerSync(), SyncResult::Done);
        ASSERT_EQ(here(), SyncResult::Done);
    } else {
        if (!c.hereIsLater) {
            moveTo(hereAt);
            ASSERT_TRUE(applyHere(hereOps));
        }
        moveTo(thereAt);
        ASSERT_EQ(peerSyncsNow(deleteOps), SyncResult::Done);
        if (c.hereIsLater) {
            moveTo(hereAt);
            ASSERT_TRUE(applyHere(hereOps));
        }
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_EQ(peerSync(), SyncResult::Done);
    }
    ASSERT_EQ(here(), SyncResult::Done);
    ASSERT_EQ(peerSync(), SyncResult::Done);

    expectWinnerHolds(c.hereIsLater ? c.here : Act::Delete, QStringLiteral("Plan|edited here"));
}

std::vector<TrashCase> trashCases()
{
    std::vector<TrashCase> cases;
    for (const Act here : {Act::Edit, Act::Move})
        for (const bool hereIsLater : {false, true})
            for (const int apart : {60, 3600})
                for (const bool hereSyncsFirst : {false, true})
                    cases.push_back({here, hereIsLater, apart, hereSyncsFirst});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, TwoDevicesTrashMeetsEditTest, ::testing::ValuesIn(trashCases()),
                         [](const auto& info) { return trashCaseName(info.param); });

// The notes both devices hold at the end: Plan (in folder, with text) or none.
QStringList wanted(const QString& plan)
{
    QStringList want{QStringLiteral("/Loose: Loose|end"), QStringLiteral("Home/Keep: Keep|safe")};
    if (!plan.isEmpty())
        want.append(plan);
    want.sort();
    want << QStringLiteral("[folder] Home") << QStringLiteral("[folder] Work");
    return want;
}

// ---- A restore that fails ----------------------------------------------------

enum class Order { DeletedHereThenEditedThere, EditedThereThenDeletedHere };

class DriveFailedRestoreTest : public TwoDevicesTest, public ::testing::WithParamInterface<Order> {
protected:
    QStringList namedNotes() const
    {
        QStringList out;
        for (const std::shared_ptr<SyncErrorList>& list : engine->syncErrors)
            if (list->noteList)
                for (const SyncError& e : *list->noteList)
                    out << e.extraInfo;
        return out;
    }
};

TEST_P(DriveFailedRestoreTest, NeitherSideChangesUntilTheNoteComesDown)
{
    const bool restores = GetParam() == Order::DeletedHereThenEditedThere;
    ASSERT_NO_FATAL_FAILURE(bothInStep());
    const QStringList edit = ops(Act::Edit, "Plan\nedited there");
    if (restores) {
        nextMinute();
        ASSERT_TRUE(applyHere(ops(Act::Delete, "")));
        ASSERT_EQ(peerSync(edit), SyncResult::Done);
    } else {
        ASSERT_EQ(peerSync(edit), SyncResult::Done);
        nextMinute();
        ASSERT_TRUE(applyHere(ops(Act::Delete, "")));
    }
    // The document's content cannot be read.
    QString id;
    for (const FakeDriveFile& f : fake->files())
        if (f.mimeType == kDriveDocumentMimeType && !f.trashed && f.title == QLatin1String("Plan"))
            id = f.id;
    ASSERT_FALSE(id.isEmpty());
    FakeDriveFault fault;
    fault.status = 500;
    fault.times = 1000;
    fault.method = QStringLiteral("GET");
    fault.pathPart = QStringLiteral("/export/") + id;
    fake->addFault(fault);

    const int result = here();
    if (restores) {
        EXPECT_EQ(result, SyncResult::Failed) << "a note not synced fails the run";
        EXPECT_EQ(namedNotes(), QStringList{QStringLiteral("Plan")});
        EXPECT_LT(PeerNotes::noteIdx(QStringLiteral("Plan")), 0) << "not here yet";
        EXPECT_EQ(documents(QStringLiteral("Plan")), 1) << "the later edit stays live on Drive";
    } else {
        // The deletion is the later change: it needs nothing that fails.
        EXPECT_EQ(result, SyncResult::Done);
        EXPECT_EQ(documents(QStringLiteral("Plan")), 0);
    }

    fake->clearFaults();
    ASSERT_EQ(here(), SyncResult::Done);
    ASSERT_EQ(peerSync(), SyncResult::Done);
    ASSERT_EQ(here(), SyncResult::Done);
    ASSERT_EQ(peerSync(), SyncResult::Done);
    const QStringList want = wanted(restores ? QStringLiteral("Work/Plan: Plan|edited there") : QString());
    EXPECT_EQ(asText(PeerNotes::contents()), asText(want));
    EXPECT_EQ(asText(peerContents()), asText(want));
    EXPECT_EQ(documents(QStringLiteral("Plan")), restores ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(ContentFails, DriveFailedRestoreTest,
                         ::testing::Values(Order::DeletedHereThenEditedThere, Order::EditedThereThenDeletedHere),
                         [](const auto& info) {
                             return std::string(info.param == Order::DeletedHereThenEditedThere
                                                    ? "DeletedHereThenEditedThere"
                                                    : "EditedThereThenDeletedHere");
                         });

// ---- Moved, then deleted, on the other device ------------------------------------

enum class Here { Deleted, Edited, Unchanged };

struct MovedCase {
    Here here;
    bool hereIsLater;   // this device's change made after the other's deletion (else before its move)
};

std::string movedName(const MovedCase& c)
{
    if (c.here == Here::Unchanged)
        return "UnchangedHere";
    return std::string(c.here == Here::Deleted ? "Deleted" : "Edited")
        + (c.hereIsLater ? "HereAfterMoveAndDeleteThere" : "HereBeforeMoveAndDeleteThere");
}

class DriveMovedThenDeletedTest : public TwoDevicesTest, public ::testing::WithParamInterface<MovedCase> {};

TEST_P(DriveMovedThenDeletedTest, TheLaterSideHoldsAndTheMoveBringsNothingBack)
{
    const MovedCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(bothInStep());
    auto actHere = [&] {
        nextMinute();
        if (c.here != Here::Unchanged)
            ASSERT_TRUE(applyHere(ops(c.here == Here::Deleted ? Act::Delete : Act::Edit, "Plan\nedited here")));
    };
    if (!c.hereIsLater)
        ASSERT_NO_FATAL_FAILURE(actHere());
    ASSERT_EQ(peerSync(ops(Act::Move, "")), SyncResult::Done);
    ASSERT_EQ(peerSync(ops(Act::Delete, "")), SyncResult::Done);
    if (c.hereIsLater)
        ASSERT_NO_FATAL_FAILURE(actHere());
    ASSERT_EQ(here(), SyncResult::Done);
    ASSERT_EQ(peerSync(), SyncResult::Done);
    ASSERT_EQ(here(), SyncResult::Done);
    ASSERT_EQ(peerSync(), SyncResult::Done);

    const bool live = c.here == Here::Edited && c.hereIsLater;
    const QStringList want = wanted(live ? QStringLiteral("Work/Plan: Plan|edited here") : QString());
    EXPECT_EQ(asText(PeerNotes::contents()), asText(want));
    EXPECT_EQ(asText(peerContents()), asText(want));
    EXPECT_EQ(documents(QStringLiteral("Plan")), live ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    BothOrders, DriveMovedThenDeletedTest,
    ::testing::Values(MovedCase{Here::Deleted, false}, MovedCase{Here::Deleted, true}, MovedCase{Here::Unchanged, false},
                      MovedCase{Here::Edited, false}, MovedCase{Here::Edited, true}),
    [](const auto& info) { return movedName(info.param); });

// ---- Moved there, edited here, trashed there: by the trash's own time ----------
//
// The other device moves the note to "Home" and syncs; this device edits it
// before the move, between the move and the trash, or after the trash; the
// other device trashes it. The steps are a minute or an hour apart, and
// either the other device's trash or this device's edit reaches Drive first;
// or the trash reaches Drive while this device's run is under way, after it
// read the changes (its upload then meets the trash unannounced). The later
// of the edit and the trash holds on both devices and Drive: the move's time
// (the document's modifiedDate, which a trash leaves as it was) never stands
// for the trash's.

enum class EditAt { BeforeTheMove, BetweenMoveAndTrash, AfterTheTrash };

enum class Reaches { ThereSyncsFirst, HereSyncsFirst, TrashDuringHereRun };

struct MovedTrashCase {
    EditAt edit;
    int apartSeconds;
    Reaches order;   // which change reaches Drive first
};

std::string movedTrashName(const MovedTrashCase& c)
{
    const char* at = c.edit == EditAt::BeforeTheMove         ? "EditedHereBeforeTheMove"
                     : c.edit == EditAt::BetweenMoveAndTrash ? "EditedHereBetweenMoveAndTrash"
                                                             : "EditedHereAfterTheTrash";
    return std::string(at) + (c.apartSeconds < 3600 ? "_AMinuteApart" : "_AnHourApart")
        + (c.order == Reaches::HereSyncsFirst   ? "_HereSyncsFirst"
           : c.order == Reaches::ThereSyncsFirst ? "_ThereSyncsFirst"
                                                 : "_TrashedDuringTheRunHere");
}

class DriveMovedEditedTrashedTest : public DeleteMeetsChange, public ::testing::WithParamInterface<MovedTrashCase> {
protected:
    void moveTo(double when)
    {
        Clock::advance(when - Clock::now());
        fake->setNow(QDateTime::fromMSecsSinceEpoch(qint64(Clock::now() * 1000), Qt::UTC));
    }
    int peerSyncsNow(const QStringList& ops)
    {
        for (const QString& line : peer(ops + QStringList{QStringLiteral("sync")}))
            if (line.startsWith(QLatin1String("result ")))
                return line.mid(7).toInt();
        return -1;
    }
};

TEST_P(DriveMovedEditedTrashedTest, TheLaterOfTheEditAndTheTrashHolds)
{
    const MovedTrashCase c = GetParam();
    const bool hereSyncsFirst = c.order == Reaches::HereSyncsFirst;
    ASSERT_NO_FATAL_FAILURE(bothInStep());
    const double start = Clock::now() + 60;
    const double d = c.apartSeconds;
    const double editAt = start + (c.edit == EditAt::BeforeTheMove ? 0 : c.edit == EditAt::BetweenMoveAndTrash ? d : 2 * d);
    const double moveAt = start + (c.edit == EditAt::BeforeTheMove ? d : 0);
    const double trashAt = start + (c.edit == EditAt::AfterTheTrash ? d : 2 * d);
    enum Event { Move, Edit, Trash };
    std::vector<std::pair<double, Event>> events{{moveAt, Move}, {editAt, Edit}, {trashAt, Trash}};
    std::sort(events.begin(), events.end());
    for (const auto& [when, event] : events) {
        moveTo(when);
        switch (event) {
        case Move:
            // Moved there: the move is on Drive before anything else happens.
            ASSERT_EQ(peerSyncsNow(ops(Act::Move, "")), SyncResult::Done);
            break;
        case Edit:
            ASSERT_TRUE(applyHere(ops(Act::Edit, "Plan\nedited here")));
            if (hereSyncsFirst) {
                ASSERT_EQ(runSync(), SyncResult::Done);
            }
            break;
        case Trash:
            // Synced now, or (this device's edit first) at the other device's
            // next run, or by another client during this device's run.
            if (hereSyncsFirst) {
                peer(ops(Act::Delete, ""));
            } else if (c.order == Reaches::ThereSyncsFirst) {
                ASSERT_EQ(peerSyncsNow(ops(Act::Delete, "")), SyncResult::Done);
            }
            break;
        }
    }
    if (c.order == Reaches::TrashDuringHereRun) {
        // Once this device has read the changes (the move), the document
        // goes to the trash.
        QString plan;
        for (const FakeDriveFile& f : fake->files())
            if (f.mimeType == kDriveDocumentMimeType && !f.trashed && f.title == QLatin1String("Plan"))
                plan = f.id;
        ASSERT_FALSE(plan.isEmpty());
        std::atomic<bool> trashed{false};
        fake->setBeforeAnswer([&](const FakeDriveRequest& r) {
            if (trashed || r.method != QLatin1String("GET") || !r.path.contains(QLatin1String("/changes"))
                || r.params.value(QStringLiteral("maxResults")) != QLatin1String("1000"))
                return;
            std::optional<FakeDriveFile> f = fake->file(plan);
            f->trashed = true;
            fake->addFile(*f);
            trashed = true;
        });
        const int result = here();
        fake->setBeforeAnswer(nullptr);
        ASSERT_TRUE(trashed);
        ASSERT_EQ(result, SyncResult::Done);
        ASSERT_EQ(peerSync(), SyncResult::Done);
    } else if (hereSyncsFirst) {
        ASSERT_EQ(peerSync(), SyncResult::Done);
        ASSERT_EQ(here(), SyncResult::Done);
    } else {
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_EQ(peerSync(), SyncResult::Done);
    }
    ASSERT_EQ(here(), SyncResult::Done);
    ASSERT_EQ(peerSync(), SyncResult::Done);

    expectWinnerHolds(c.edit == EditAt::AfterTheTrash ? Act::Edit : Act::Delete, QStringLiteral("Plan|edited here"));
}

std::vector<MovedTrashCase> movedTrashCases()
{
    std::vector<MovedTrashCase> cases;
    for (const EditAt edit : {EditAt::BeforeTheMove, EditAt::BetweenMoveAndTrash, EditAt::AfterTheTrash})
        for (const int apart : {60, 3600})
            for (const Reaches order : {Reaches::ThereSyncsFirst, Reaches::HereSyncsFirst, Reaches::TrashDuringHereRun})
                // A trash during the run is later than every edit made before it.
                if (order != Reaches::TrashDuringHereRun || edit != EditAt::AfterTheTrash)
                    cases.push_back({edit, apart, order});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothOrders, DriveMovedEditedTrashedTest, ::testing::ValuesIn(movedTrashCases()),
                         [](const auto& info) { return movedTrashName(info.param); });

} // namespace
