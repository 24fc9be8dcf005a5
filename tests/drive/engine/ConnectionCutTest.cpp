// A run whose connection to Drive is lost at one of its steps, before the
// request or after Drive carried it out: the run ends as failed and says
// why, and the next run, the connection back, leaves every note once here
// and once on Drive, with its text, and fetches only what had not come down.

#include "TwoDevicesFixture.h"

#include "ConnectionCuts.h"
#include "FakeConverter.h"

#include <QRegularExpression>

namespace {

class DriveConnectionCutTest : public TwoDevicesTest, public ::testing::WithParamInterface<ConnectionCut> {
protected:
    // The notes of the step, in step with Drive, and the change the cut run
    // carries: made or edited here, or made on Drive's own page.
    void prepare(CutStep step)
    {
        const int count = step == CutStep::Fetch ? kNotesFetched : kNotesSent;
        for (int i = 0; i < count; ++i)
            titles << QStringLiteral("Note %1").arg(i);
        ASSERT_TRUE(PeerNotes::addFolder(QStringLiteral("Work")));
        if (step == CutStep::SendUpdate) {
            for (const QString& t : titles)
                ASSERT_TRUE(PeerNotes::addNote(QStringLiteral("Work"), t, t + QStringLiteral("\nfirst")));
        }
        ASSERT_EQ(here(), SyncResult::Done);
        nextMinute();
        for (const QString& t : titles) {
            DocxNoteSource source;
            source.text = t + QStringLiteral("\ntext");
            if (step == CutStep::SendNew) {
                ASSERT_TRUE(PeerNotes::addNote(QStringLiteral("Work"), t, source.text));
            } else if (step == CutStep::SendUpdate) {
                ASSERT_TRUE(PeerNotes::editNote(t, source.text));
            } else {
                ASSERT_FALSE(addDocument(folderId(QStringLiteral("Work")), t, source).isEmpty());
            }
        }
    }
    FakeDriveFault cutAt(CutStep step, bool afterActing) const
    {
        FakeDriveFault f;
        switch (step) {
        case CutStep::SendNew:
            f.method = QStringLiteral("POST");
            f.pathPart = QStringLiteral("/upload/drive/v2/files");
            break;
        case CutStep::SendUpdate:
            f.method = QStringLiteral("PUT");
            f.pathPart = QStringLiteral("/upload/drive/v2/files/");
            break;
        case CutStep::Fetch:
            f.method = QStringLiteral("GET");
            f.pathPart = QStringLiteral("/export/");
            break;
        }
        f.nth = step == CutStep::Fetch ? 8 : 2;
        f.drop = true;
        f.staysDown = true;
        f.carriedOut = afterActing;
        return f;
    }
    void expectEachOnceOnBothSides()
    {
        const QStringList here = PeerNotes::contents();
        for (const QString& t : titles) {
            const std::string title = t.toStdString();
            EXPECT_EQ(asText(here.filter(QRegularExpression(QStringLiteral("^Work/%1: ").arg(t)))),
                      "Work/" + title + ": " + title + "|text");
            EXPECT_EQ(documents(t), 1) << title;
            for (const FakeDriveFile& f : fake->files()) {
                if (f.mimeType == kDriveDocumentMimeType && !f.trashed && f.title == t) {
                    EXPECT_TRUE(FakeConverter::docxText(f.content).contains(t + QStringLiteral("\ntext"))) << title;
                }
            }
        }
    }
    int cameDown() const
    {
        int n = 0;
        for (const QString& t : titles)
            n += PeerNotes::noteIdx(t) > 0 ? 1 : 0;
        return n;
    }
    QStringList titles;
};

TEST_P(DriveConnectionCutTest, TheRunFailsSayingSoAndTheNextLeavesEveryNoteOnceOnEachSide)
{
    const ConnectionCut c = GetParam();
    ASSERT_NO_FATAL_FAILURE(prepare(c.step));
    const FakeDriveFault cut = cutAt(c.step, c.afterActing);
    fake->addFault(cut);

    EXPECT_EQ(here(), SyncResult::Failed) << "a run cut off ends as failed";
    EXPECT_TRUE(engine->isExceptionError || errorEntries() > 0) << "and says why";
    EXPECT_GE(requestsTo(cut.method, cut.pathPart), cut.nth) << "the run reached the cut";
    const int before = cameDown();
    if (c.step == CutStep::Fetch) {
        EXPECT_LT(before, kNotesFetched);
    }

    // Try again, the connection back.
    fake->clearFaults();
    fake->reconnect();
    const int fetchedBefore = requestsTo(QStringLiteral("GET"), QStringLiteral("/export/"));
    ASSERT_EQ(here(), SyncResult::Done);
    const int fetched = requestsTo(QStringLiteral("GET"), QStringLiteral("/export/")) - fetchedBefore;
    expectEachOnceOnBothSides();
    // Nothing more to do: a run now fetches no note, so the run before
    // fetched each missing note once.
    const int idleBefore = requestsTo(QStringLiteral("GET"), QStringLiteral("/export/"));
    ASSERT_EQ(here(), SyncResult::Done);
    const int idle = requestsTo(QStringLiteral("GET"), QStringLiteral("/export/")) - idleBefore;
    if (c.step == CutStep::Fetch) {
        EXPECT_EQ(fetched - idle, kNotesFetched - before);
    }
    expectEachOnceOnBothSides();
}

INSTANTIATE_TEST_SUITE_P(Cuts, DriveConnectionCutTest, ::testing::ValuesIn(kConnectionCuts),
                         [](const ::testing::TestParamInfo<ConnectionCut>& info) { return std::string(info.param.name); });

} // namespace
