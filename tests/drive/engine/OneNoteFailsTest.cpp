// One note whose request fails while the connection holds (an HTTP error
// status, an answer over the size limit) is that note's failure alone: the
// run goes on, the other notes come down and go up, the note is named with
// why, and the next run, the fault gone, brings or sends it once. A slow
// answer that keeps moving is no failure; a stalled one fails the run and
// says so. Limits scaled down to seconds.

#include "TwoDevicesFixture.h"

#include "FakeConverter.h"

#include "drive/client/DriveAuthorizer.h"
#include "drive/client/DriveEndpoints.h"
#include "sync/SyncErrorList.h"

#include <QRegularExpression>

namespace {

enum class Step { Fetch, SendNew, SendUpdate };
enum class Outcome {
    NoteFails,   // the note named, the rest synced both ways
    Synced,      // nothing failed
    RunFails,    // the run fails and says why; nothing doubles
};

struct Row {
    std::string name;
    Step step;
    FakeDriveFault fault;   // method and path set by the step
    Outcome outcome;
};

// No byte for a second is a stall; answers up to 256 KB.
constexpr int kStallMs = 1000;
constexpr qint64 kMaxAnswer = 256 * 1024;

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

std::vector<Row> rows()
{
    auto status = [](int code) {
        FakeDriveFault f;
        f.status = code;
        return f;
    };
    FakeDriveFault over;
    over.oversizeBytes = 4 * kMaxAnswer;
    FakeDriveFault slow;
    slow.slowMs = 3 * kStallMs;
    FakeDriveFault stall;
    stall.stallMs = 3 * kStallMs;
    const std::tuple<const char*, FakeDriveFault, Outcome> kinds[] = {
        {"Http500", status(500), Outcome::NoteFails},
        {"Http503", status(503), Outcome::NoteFails},
        {"Http413", status(413), Outcome::NoteFails},
        {"AnswerOverTheLimit", over, Outcome::NoteFails},
        {"SlowButSteady", slow, Outcome::Synced},
        {"Stall", stall, Outcome::RunFails},
    };
    const std::pair<const char*, Step> steps[] = {
        {"Fetch", Step::Fetch}, {"SendNew", Step::SendNew}, {"SendUpdate", Step::SendUpdate}};
    std::vector<Row> out;
    for (const auto& [stepName, step] : steps)
        for (const auto& [kindName, fault, outcome] : kinds)
            out.push_back({std::string(stepName) + kindName, step, fault, outcome});
    return out;
}

class DriveOneNoteFailsTest : public TwoDevicesTest, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        TwoDevicesTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The client the engine runs with, its limits scaled down.
        const QString base = fake->baseUrl();
        const DriveEndpoints endpoints{QUrl(base), QUrl(base + QStringLiteral("/o/oauth2/auth")),
                                       QUrl(base + QStringLiteral("/o/oauth2/token"))};
        DriveClientOptions o;
        o.backoffBaseMs = 5;
        o.timeoutMs = kStallMs;
        o.maxAnswerBytes = kMaxAnswer;
        o.retry = false;
        service = std::make_unique<DriveClient>(endpoints, std::make_shared<SessionAuthorizer>(endpoints.tokenUrl), o);
    }
    // The note here once, with this text, and once on Drive.
    void expectOnceWith(const QString& title, const QString& body)
    {
        const std::string t = title.toStdString();
        const QStringList here = PeerNotes::contents();
        EXPECT_EQ(asText(here.filter(QRegularExpression(QStringLiteral("^Work/%1: ").arg(title)))),
                  asText({QStringLiteral("Work/%1: %2").arg(title, QString(body).replace(QLatin1Char('\n'), QLatin1Char('|')))}));
        EXPECT_EQ(documents(title), 1) << t;
        for (const FakeDriveFile& f : fake->files()) {
            if (f.mimeType == kDriveDocumentMimeType && !f.trashed && f.title == title) {
                EXPECT_TRUE(FakeConverter::docxText(f.content).contains(body)) << t;
            }
        }
    }
    QString fileId(const QString& title) const
    {
        for (const FakeDriveFile& f : fake->files())
            if (f.mimeType == kDriveDocumentMimeType && !f.trashed && f.title == title)
                return f.id;
        return QString();
    }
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

TEST_P(DriveOneNoteFailsTest, TheRestSyncsBothWaysTheNoteIsNamedAndComesOnceTheFaultGoes)
{
    const Row& row = GetParam();
    const QString faulty = QStringLiteral("Faulty");
    const QString faultyText = QStringLiteral("Faulty\ntext");
    const QStringList ups{QStringLiteral("Up 1"), QStringLiteral("Up 2")};
    const QStringList downs{QStringLiteral("Down 1"), QStringLiteral("Down 2")};

    // In step first; then Drive's own new documents (the faulty one first)
    // and this device's edits (and its new note).
    ASSERT_TRUE(PeerNotes::addFolder(QStringLiteral("Work")));
    if (row.step == Step::SendUpdate) {
        ASSERT_TRUE(PeerNotes::addNote(QStringLiteral("Work"), faulty, QStringLiteral("Faulty\nfirst")));
    }
    for (const QString& t : ups)
        ASSERT_TRUE(PeerNotes::addNote(QStringLiteral("Work"), t, t + QStringLiteral("\nfirst")));
    ASSERT_EQ(here(), SyncResult::Done);
    nextMinute();
    QStringList arriving = downs;
    if (row.step == Step::Fetch)
        arriving.prepend(faulty);
    for (const QString& t : arriving) {
        DocxNoteSource source;
        source.text = t + QStringLiteral("\ntext");
        ASSERT_FALSE(addDocument(folderId(QStringLiteral("Work")), t, source).isEmpty());
    }
    if (row.step == Step::SendNew) {
        ASSERT_TRUE(PeerNotes::addNote(QStringLiteral("Work"), faulty, faultyText));
    }
    if (row.step == Step::SendUpdate) {
        ASSERT_TRUE(PeerNotes::editNote(faulty, faultyText));
    }
    for (const QString& t : ups)
        ASSERT_TRUE(PeerNotes::editNote(t, t + QStringLiteral("\ntext")));

    // Every request of the note's that moves its body fails.
    FakeDriveFault fault = row.fault;
    fault.times = 1000;
    if (row.step == Step::Fetch) {
        fault.method = QStringLiteral("GET");
        fault.pathPart = QStringLiteral("/export/") + fileId(faulty);
    } else if (row.step == Step::SendNew) {
        // The only new document: the others are edits.
        fault.method = QStringLiteral("POST");
        fault.pathPart = QStringLiteral("/upload/drive/v2/files");
    } else {
        fault.method = QStringLiteral("PUT");
        fault.pathPart = QStringLiteral("/upload/drive/v2/files/") + fileId(faulty);
    }
    ASSERT_FALSE(fault.pathPart.endsWith(QLatin1Char('/')));
    fake->addFault(fault);

    const int result = here();
    switch (row.outcome) {
    case Outcome::NoteFails:
        EXPECT_EQ(result, SyncResult::Failed) << "a note not synced fails the run";
        EXPECT_FALSE(engine->isExceptionError) << "Drive was reached";
        EXPECT_EQ(namedNotes(), QStringList{faulty});
        for (const QString& t : ups + downs)
            expectOnceWith(t, t + QStringLiteral("\ntext"));
        if (row.step == Step::Fetch) {
            EXPECT_LT(PeerNotes::noteIdx(faulty), 0);
        } else if (row.step == Step::SendNew) {
            EXPECT_EQ(documents(faulty), 0);
        } else {
            for (const FakeDriveFile& f : fake->files()) {
                if (f.mimeType == kDriveDocumentMimeType && !f.trashed && f.title == faulty) {
                    EXPECT_TRUE(FakeConverter::docxText(f.content).contains(QStringLiteral("Faulty\nfirst")));
                }
            }
        }
        break;
    case Outcome::Synced:
        EXPECT_EQ(result, SyncResult::Done) << errorEntries() << " entries";
        expectOnceWith(faulty, faultyText);
        break;
    case Outcome::RunFails:
        EXPECT_EQ(result, SyncResult::Failed);
        EXPECT_TRUE(engine->isExceptionError || namedNotes().contains(faulty)) << "and says why";
        break;
    }

    // The fault gone, the next run brings or sends the note, once; and the
    // other device has everything as here.
    fake->clearFaults();
    ASSERT_EQ(here(), SyncResult::Done);
    expectOnceWith(faulty, faultyText);
    for (const QString& t : ups + downs)
        expectOnceWith(t, t + QStringLiteral("\ntext"));
    ASSERT_EQ(peerSync({QStringLiteral("init")}), SyncResult::Done);
    EXPECT_EQ(asText(peerContents()), asText(PeerNotes::contents()));
}

INSTANTIATE_TEST_SUITE_P(OneNote, DriveOneNoteFailsTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

} // namespace
