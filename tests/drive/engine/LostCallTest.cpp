// A call that makes or changes a folder or a document loses its connection
// before the request went out, before its answer or in the middle of it, the
// network back at once or down: the run says it failed or has linked what
// the call made, and the next runs leave the thing once on Drive and once
// here, in its folder.

#include "TwoDevicesFixture.h"

#include "FakeConverter.h"
#include "LostCalls.h"

#include <QRegularExpression>

namespace {

enum class DriveCall { NewFolder, NewNote, EditedNote, RenamedFolder };

struct DriveCallRow {
    const char* name;
    DriveCall call;
};

constexpr DriveCallRow kDriveCalls[] = {
    {"folderInsert", DriveCall::NewFolder},
    {"documentInsert", DriveCall::NewNote},
    {"documentUpdate", DriveCall::EditedNote},
    {"folderUpdate", DriveCall::RenamedFolder},
};

using Row = std::tuple<DriveCallRow, LostCallPlace>;

class DriveLostCallTest : public TwoDevicesTest, public ::testing::WithParamInterface<Row> {
protected:
    DriveLostCallTest() { throughRelay = true; }

    // "Work" with "Plan" in step with Drive, then the change the cut run
    // sends; the request that carries it.
    QByteArray prepare(DriveCall call)
    {
        EXPECT_TRUE(PeerNotes::addFolder(QStringLiteral("Work")));
        EXPECT_TRUE(PeerNotes::addNote(QStringLiteral("Work"), QStringLiteral("Plan"), QStringLiteral("Plan\nfirst")));
        EXPECT_EQ(here(), SyncResult::Done);
        nextMinute();
        switch (call) {
        case DriveCall::NewFolder:
            EXPECT_TRUE(PeerNotes::addFolder(QStringLiteral("Garden")));
            EXPECT_TRUE(PeerNotes::addNote(QStringLiteral("Garden"), QStringLiteral("Plant tulip bulbs"),
                                           QStringLiteral("Plant tulip bulbs\nin October")));
            return "POST /drive/v2/files HTTP/1.1";
        case DriveCall::NewNote:
            EXPECT_TRUE(PeerNotes::addNote(QStringLiteral("Work"), QStringLiteral("Plant tulip bulbs"),
                                           QStringLiteral("Plant tulip bulbs\nin October")));
            return "POST /upload/drive/v2/files?";
        case DriveCall::EditedNote:
            EXPECT_TRUE(PeerNotes::editNote(QStringLiteral("Plan"), QStringLiteral("Plan\nsecond")));
            return "PUT /upload/drive/v2/files/" + documentId(QStringLiteral("Plan")).toUtf8();
        case DriveCall::RenamedFolder:
            EXPECT_TRUE(PeerNotes::renameFolder(QStringLiteral("Work"), QStringLiteral("Shed")));
            return "PUT /drive/v2/files/" + folderId(QStringLiteral("Work")).toUtf8();
        }
        return {};
    }
    QString documentId(const QString& title) const
    {
        for (const FakeDriveFile& f : fake->files())
            if (f.mimeType == kDriveDocumentMimeType && !f.trashed && f.title == title)
                return f.id;
        return QString();
    }
    int localNotes(const QString& folderAndTitle) const
    {
        return int(PeerNotes::contents().filter(QRegularExpression(QStringLiteral("^%1: ").arg(folderAndTitle))).size());
    }
    int localFolders(const QString& title) const
    {
        return int(PeerNotes::contents().count(QStringLiteral("[folder] ") + title));
    }
    // The change is on Drive once, here once, each in its folder.
    void expectOnceOnEachSide(DriveCall call)
    {
        const QString folder = call == DriveCall::NewFolder ? QStringLiteral("Garden")
                             : call == DriveCall::RenamedFolder ? QStringLiteral("Shed")
                                                                : QStringLiteral("Work");
        EXPECT_EQ(driveFolders(folder), 1) << asText(PeerNotes::contents());
        EXPECT_EQ(localFolders(folder), 1) << asText(PeerNotes::contents());
        if (call == DriveCall::RenamedFolder) {
            EXPECT_EQ(driveFolders(QStringLiteral("Work")), 0);
            EXPECT_EQ(localFolders(QStringLiteral("Work")), 0);
        }
        const QString title = call == DriveCall::EditedNote || call == DriveCall::RenamedFolder
            ? QStringLiteral("Plan")
            : QStringLiteral("Plant tulip bulbs");
        const QString text = call == DriveCall::EditedNote ? QStringLiteral("Plan\nsecond")
                           : title == QLatin1String("Plan") ? QStringLiteral("Plan\nfirst")
                                                            : QStringLiteral("Plant tulip bulbs\nin October");
        EXPECT_EQ(documents(title), 1) << title.toStdString();
        for (const FakeDriveFile& f : fake->files()) {
            if (f.mimeType == kDriveDocumentMimeType && !f.trashed && f.title == title) {
                EXPECT_EQ(f.parents, QStringList{folderId(folder)}) << "in its folder, not an orphan";
                EXPECT_TRUE(FakeConverter::docxText(f.content).contains(text)) << title.toStdString();
            }
        }
        EXPECT_EQ(localNotes(folder + QLatin1Char('/') + title), 1) << asText(PeerNotes::contents());
        EXPECT_EQ(int(PeerNotes::contents().filter(QRegularExpression(QStringLiteral("/%1: ").arg(title))).size()), 1)
            << asText(PeerNotes::contents());
    }
};

TEST_P(DriveLostCallTest, TheRunTellsWhatHappenedAndTheThingIsOnceOnEachSide)
{
    const auto& [row, place] = GetParam();
    const QByteArray request = prepare(row.call);
    ASSERT_FALSE(HasFailure());
    relay->cutRequest(request, place.cut, place.staysDown);

    const int cutRun = here();
    ASSERT_TRUE(relay->cutMade()) << "the run reached the call";
    if (cutRun == SyncResult::Done) {
        // Done only when what the call made is linked already.
        EXPECT_FALSE(place.staysDown) << "nothing more could be sent";
        expectOnceOnEachSide(row.call);
    } else {
        EXPECT_EQ(cutRun, SyncResult::Failed);
        EXPECT_TRUE(engine->isExceptionError || errorEntries() > 0) << "a failed run says why";
    }

    relay->reconnect();
    ASSERT_EQ(here(), SyncResult::Done);
    expectOnceOnEachSide(row.call);
    // A later run brings no copy down and sends nothing twice.
    ASSERT_EQ(here(), SyncResult::Done);
    expectOnceOnEachSide(row.call);
}

// Two documents with one upload mark (an insert that went twice): the note
// is linked to one, and the other is not brought down as a second note,
// neither by a run of changes nor by the merge of a whole folder.
class DriveSecondCopyTest : public TwoDevicesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DriveSecondCopyTest, IsNotBroughtDownAsASecondNote)
{
    const bool wholeFolder = GetParam();
    ASSERT_TRUE(PeerNotes::addFolder(QStringLiteral("Work")));
    ASSERT_TRUE(PeerNotes::addNote(QStringLiteral("Work"), QStringLiteral("Plant tulip bulbs"),
                                   QStringLiteral("Plant tulip bulbs\nin October")));
    ASSERT_EQ(here(), SyncResult::Done);
    FakeDriveFile copy;
    for (const FakeDriveFile& f : fake->files())
        if (f.mimeType == kDriveDocumentMimeType && f.title == QLatin1String("Plant tulip bulbs"))
            copy = f;
    ASSERT_TRUE(copy.description.startsWith(QLatin1String("vq-note:")));
    copy.id.clear();
    ASSERT_FALSE(fake->addFile(copy).isEmpty());
    if (wholeFolder) {
        // The folder's sync off and on again: its notes are merged whole.
        ASSERT_TRUE(PeerNotes::setFolderSync(QStringLiteral("Work"), false));
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_TRUE(PeerNotes::setFolderSync(QStringLiteral("Work"), true));
    }
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(here(), SyncResult::Done);
        const QStringList local = PeerNotes::contents();
        EXPECT_EQ(local.filter(QRegularExpression(QStringLiteral("/Plant tulip bulbs: "))).size(), 1) << asText(local);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, DriveSecondCopyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "wholeFolderMerge" : "changesRun");
                         });

INSTANTIATE_TEST_SUITE_P(Calls, DriveLostCallTest,
                         ::testing::Combine(::testing::ValuesIn(kDriveCalls), ::testing::ValuesIn(kLostCallPlaces)),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return lostCallName(std::get<0>(info.param), std::get<1>(info.param));
                         });

} // namespace
