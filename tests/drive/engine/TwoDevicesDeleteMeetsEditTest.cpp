// Two devices through one fake Drive: a note deleted on one while the other
// edits or moves it (or moved on one while edited on the other), in both
// orders. Afterwards both stores hold what the later of the two changes left,
// Drive holds it once (or not at all), and every run ends done.
//
// The other device acts first in sync order: it makes its change and syncs.
// This device makes its own change either before that (and syncs only after
// it) or after it; then both sync until nothing moves.

#include "TwoDevicesFixture.h"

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

class TwoDevicesDeleteMeetsEditTest : public TwoDevicesTest, public ::testing::WithParamInterface<Case> {};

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

    const Act winner = c.hereIsLater ? c.here : c.there;
    QStringList want{QStringLiteral("/Loose: Loose|end"), QStringLiteral("Home/Keep: Keep|safe")};
    if (winner != Act::Delete) {
        const QString folder = winner == Act::Move ? QStringLiteral("Home") : QStringLiteral("Work");
        const QString text = winner == Act::Edit
            ? (c.hereIsLater ? QStringLiteral("Plan|edited here") : QStringLiteral("Plan|edited there"))
            : QStringLiteral("Plan|first");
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

INSTANTIATE_TEST_SUITE_P(
    EitherOrder, TwoDevicesDeleteMeetsEditTest,
    ::testing::Values(Case{Act::Delete, Act::Edit, true}, Case{Act::Delete, Act::Edit, false},
                      Case{Act::Delete, Act::Move, true}, Case{Act::Delete, Act::Move, false},
                      Case{Act::Edit, Act::Delete, true}, Case{Act::Edit, Act::Delete, false},
                      Case{Act::Move, Act::Delete, true}, Case{Act::Move, Act::Delete, false},
                      Case{Act::Edit, Act::Move, true}, Case{Act::Edit, Act::Move, false},
                      Case{Act::Move, Act::Edit, true}, Case{Act::Move, Act::Edit, false}),
    [](const auto& info) { return caseName(info.param); });

} // namespace
