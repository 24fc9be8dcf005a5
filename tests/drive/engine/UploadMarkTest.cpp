// A document is linked only to the note it was made from: the same idx and
// the same creation time as its upload mark names. The idx of the newest note
// comes back once that note is deleted, and a data folder copied to a second
// computer takes the installation mark and the numbers with it. Each story
// ends with both devices run until nothing moves: both hold the same notes,
// and Drive holds each once, in its folder or in the trash, nothing
// overwritten.

#include "TwoDevicesFixture.h"

#include "platform/defaults/UserDefaults.h"
#include "store/DBAccess.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

enum class Story {
    LostCreateThenTitleEdited,   // the create's answer lost, the title edited before the next run
    NumberReusedAfterDelete,     // the create's answer lost, the note deleted, a new note takes its idx
    CopiedDataFolder,            // each device makes a note with the same idx, a minute apart
    RestoredFromTrash,           // a note sent, deleted, its idx taken, then restored from Drive's trash
    LostCreateThenDeleted,       // the create's answer lost, the note deleted before the next run
    LostCreateDeletedThenEditedThere,   // as above, then the document edited on the other device
    LostCreateEditedThereThenDeleted,   // the document edited on the other device, then the note deleted here
};

struct MarkCase {
    const char* name;
    Story story;
    std::vector<const char*> notes;     // in Work on both devices at the end, on Drive once each
    std::vector<const char*> trashed;   // in Drive's trash once each, on no device
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class DriveUploadMarkTest : public TwoDevicesTest, public ::testing::WithParamInterface<MarkCase> {
protected:
    // A run here whose upload of a new note Drive carries out, its answer
    // lost; then the connection is back.
    void lostCreate(const QString& title)
    {
        FakeDriveFault cut;
        cut.method = QStringLiteral("POST");
        cut.pathPart = QStringLiteral("/upload/drive/v2/files");
        cut.drop = true;
        cut.staysDown = true;
        cut.carriedOut = true;
        fake->addFault(cut);
        ASSERT_EQ(here(), SyncResult::Failed) << "the run lost its connection";
        fake->clearFaults();
        fake->reconnect();
        ASSERT_EQ(documents(title), 1) << "Drive stored the document";
    }
    int make(const char* title)
    {
        nextMinute();
        const QString t = QString::fromUtf8(title);
        EXPECT_TRUE(PeerNotes::addNote(QStringLiteral("Work"), t, t + QStringLiteral("\ntext")));
        return PeerNotes::noteIdx(t);
    }
    void deleteHere(const char* title)
    {
        nextMinute();
        ASSERT_TRUE(PeerNotes::deleteNote(QString::fromUtf8(title)));
    }
    // The other device brings the document down, edits the note and syncs.
    void editThere(const char* title)
    {
        ASSERT_EQ(peerSync(), SyncResult::Done);
        const QString t = QString::fromUtf8(title);
        ASSERT_EQ(peerSync({QStringLiteral("edit-note"), t, t + QStringLiteral("\nedited there")}), SyncResult::Done);
    }
    void retitle(const char* title, const char* to)
    {
        nextMinute();
        std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(PeerNotes::noteIdx(QString::fromUtf8(title)));
        ASSERT_TRUE(n) << title;
        n->setTitle(QString::fromUtf8(to));
        n->setRegdate(Clock::now());
        ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*n, false));
    }
    // As Drive's own page does it.
    void restoreOnDrive(const QString& title)
    {
        for (FakeDriveFile f : fake->files()) {
            if (f.mimeType == kDriveDocumentMimeType && f.trashed && f.title == title) {
                f.trashed = false;
                fake->addFile(f);
                return;
            }
        }
        ADD_FAILURE() << "no " << title.toStdString() << " in Drive's trash";
    }
    int trashedDocuments(const QString& title) const
    {
        int n = 0;
        for (const FakeDriveFile& f : fake->files())
            n += f.mimeType == kDriveDocumentMimeType && f.trashed && f.title == title ? 1 : 0;
        return n;
    }
    // The data folder's user defaults (the installation mark among them) as
    // a copy of the folder on the other device has them.
    void copyDefaultsToPeer()
    {
        ASSERT_TRUE(UserDefaults::standard().synchronize());
        const QString dir = peerHome.path() + QStringLiteral("/Library/Preferences");
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString to = dir + QStringLiteral("/velvet-quilo.ini");
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(UserDefaults::standard().path(), to));
    }
    // The titles of the notes in Work, sorted.
    static std::vector<std::string> workTitles(const QStringList& contents)
    {
        std::vector<std::string> titles;
        static const QRegularExpression line(QStringLiteral("^Work/(.*?): "));
        for (const QString& l : contents) {
            const QRegularExpressionMatch m = line.match(l);
            if (m.hasMatch())
                titles.push_back(m.captured(1).toStdString());
        }
        std::sort(titles.begin(), titles.end());
        return titles;
    }
    void expectTheEnd(const MarkCase& c)
    {
        std::vector<std::string> want{"Plan"};
        want.insert(want.end(), c.notes.begin(), c.notes.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(workTitles(PeerNotes::contents()), want) << "here";
        EXPECT_EQ(workTitles(peerContents()), want) << "on the other device";
        for (const char* t : c.notes) {
            EXPECT_EQ(documents(QString::fromUtf8(t)), 1) << t << " on Drive once";
            EXPECT_EQ(trashedDocuments(QString::fromUtf8(t)), 0) << t;
        }
        for (const char* t : c.trashed) {
            EXPECT_EQ(documents(QString::fromUtf8(t)), 0) << t;
            EXPECT_EQ(trashedDocuments(QString::fromUtf8(t)), 1) << t << " in the trash once";
        }
    }
};

TEST_P(DriveUploadMarkTest, ADocumentIsLinkedOnlyToTheNoteItWasMadeFrom)
{
    const MarkCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(bothInStep());
    switch (c.story) {
    case Story::LostCreateThenTitleEdited:
        make("Alpha");
        ASSERT_NO_FATAL_FAILURE(lostCreate(QStringLiteral("Alpha")));
        ASSERT_NO_FATAL_FAILURE(retitle("Alpha", "Alpha edited"));
        break;
    case Story::NumberReusedAfterDelete: {
        const int old = make("Old");
        ASSERT_NO_FATAL_FAILURE(lostCreate(QStringLiteral("Old")));
        ASSERT_NO_FATAL_FAILURE(deleteHere("Old"));
        ASSERT_EQ(make("New"), old) << "the new note takes the deleted note's idx";
        break;
    }
    case Story::CopiedDataFolder: {
        const int mine = make("Mine");
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_NO_FATAL_FAILURE(copyDefaultsToPeer());
        nextMinute();
        const QStringList out = peer({QStringLiteral("add-note"), QStringLiteral("Work"), QStringLiteral("Theirs"),
                                      QStringLiteral("Theirs\ntext"), QStringLiteral("note-idx"),
                                      QStringLiteral("Theirs"), QStringLiteral("sync")});
        ASSERT_TRUE(out.contains(QStringLiteral("note-idx %1").arg(mine)))
            << "the same idx on both devices: " << out.join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(out.contains(QStringLiteral("result %1").arg(SyncResult::Done)))
            << out.join(QLatin1Char(' ')).toStdString();
        break;
    }
    case Story::RestoredFromTrash: {
        const int old = make("Old");
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_NO_FATAL_FAILURE(deleteHere("Old"));
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_EQ(trashedDocuments(QStringLiteral("Old")), 1);
        ASSERT_EQ(make("New"), old) << "the new note takes the deleted note's idx";
        nextMinute();
        restoreOnDrive(QStringLiteral("Old"));
        break;
    }
    case Story::LostCreateThenDeleted:
        make("Old");
        ASSERT_NO_FATAL_FAILURE(lostCreate(QStringLiteral("Old")));
        ASSERT_NO_FATAL_FAILURE(deleteHere("Old"));
        break;
    case Story::LostCreateDeletedThenEditedThere:
        make("Old");
        ASSERT_NO_FATAL_FAILURE(lostCreate(QStringLiteral("Old")));
        ASSERT_NO_FATAL_FAILURE(deleteHere("Old"));
        ASSERT_NO_FATAL_FAILURE(editThere("Old"));
        break;
    case Story::LostCreateEditedThereThenDeleted:
        make("Old");
        ASSERT_NO_FATAL_FAILURE(lostCreate(QStringLiteral("Old")));
        ASSERT_NO_FATAL_FAILURE(editThere("Old"));
        ASSERT_NO_FATAL_FAILURE(deleteHere("Old"));
        break;
    }
    // Until nothing moves: each side runs twice, the last runs changing nothing.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_EQ(peerSync(), SyncResult::Done);
    }
    expectTheEnd(c);
}

INSTANTIATE_TEST_SUITE_P(
    Stories, DriveUploadMarkTest,
    ::testing::Values(MarkCase{"lostCreateThenTitleEdited", Story::LostCreateThenTitleEdited, {"Alpha edited"}, {}},
                      MarkCase{"numberReusedAfterDelete", Story::NumberReusedAfterDelete, {"New"}, {"Old"}},
                      MarkCase{"copiedDataFolder", Story::CopiedDataFolder, {"Mine", "Theirs"}, {}},
                      MarkCase{"restoredFromTrash", Story::RestoredFromTrash, {"New", "Old"}, {}},
                      MarkCase{"lostCreateThenDeleted", Story::LostCreateThenDeleted, {}, {"Old"}}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

// The later of the delete here and the edit there holds.
INSTANTIATE_TEST_SUITE_P(
    DeleteMeetsEdit, DriveUploadMarkTest,
    ::testing::Values(MarkCase{"lostCreateDeletedThenEditedThere", Story::LostCreateDeletedThenEditedThere, {"Old"}, {}},
                      MarkCase{"lostCreateEditedThereThenDeleted", Story::LostCreateEditedThereThenDeleted, {}, {"Old"}}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

} // namespace
