// A whole-folder merge cut short at each of its units: Drive refuses the
// unit's request (before or after carrying it out), or the user stops the run
// while the request is answered. The merge is not taken as done, the run says
// why, and the next runs end with both stores holding the same notes and
// Drive each document once.

#include "TwoDevicesFixture.h"

#include <QDateTime>

#include <atomic>
#include <optional>

namespace {

// The units of a whole-folder merge, and how one is cut short.
enum class Unit { List, CreateLocal, UpdateLocal, UpdateServer, CreateServer, TrashServer };
enum class Cut { Refused, RefusedAfterDone, Stopped };

struct MergeCut {
    const char* name;
    Unit unit;
    Cut cut;
    bool fails = true;   // the cut run fails and says why
};

const char* kTitles[] = {"Ann", "Bob", "Cid"};

} // namespace

class TwoDevicesMergeFaultTest : public TwoDevicesTest, public ::testing::WithParamInterface<MergeCut> {
protected:
    // "Off" with Ann, Bob and Cid, "Box" with Moved, on both devices; then
    // the sync of "Off" switched off. While it is off, Ann is edited on
    // Drive's own page and a document Web added there (this device's run
    // meets both and leaves them), and here Bob is edited, Cid deleted and
    // Moved moved in (its document goes). Then the sync is switched on here:
    // the next run merges the folder whole, Web and Ann coming down, Moved
    // going up, and Bob and Cid following.
    void offChangedWhileOff()
    {
        ASSERT_TRUE(PeerNotes::addFolder(QStringLiteral("Off")));
        ASSERT_TRUE(PeerNotes::addFolder(QStringLiteral("Box")));
        for (const char* t : kTitles) {
            const QString title = QString::fromLatin1(t);
            ASSERT_TRUE(PeerNotes::addNote(QStringLiteral("Off"), title, title + QStringLiteral("\nfirst")));
        }
        ASSERT_TRUE(PeerNotes::addNote(QStringLiteral("Box"), QStringLiteral("Moved"), QStringLiteral("Moved\nbox")));
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_EQ(peerSync({QStringLiteral("init")}), SyncResult::Done);
        nextMinute();
        ASSERT_TRUE(PeerNotes::setFolderSync(QStringLiteral("Off"), false));
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_EQ(peerSync(), SyncResult::Done);
        ASSERT_EQ(asText(peerContents()), asText(PeerNotes::contents()));

        nextMinute();
        std::optional<FakeDriveFile> ann = fake->file(documentId(QStringLiteral("Ann")));
        ASSERT_TRUE(ann.has_value());
        ann->content = docxOf(DocxNoteSource{{}, QStringLiteral("Ann\nweb")});
        ann->modifiedDate = QDateTime::fromMSecsSinceEpoch(qint64(Clock::now() * 1000), Qt::UTC);
        fake->addFile(*ann);
        addDocument(ann->parents.value(0), QStringLiteral("Web"), DocxNoteSource{{}, QStringLiteral("Web\nweb")});
        nextMinute();
        ASSERT_TRUE(PeerNotes::editNote(QStringLiteral("Bob"), QStringLiteral("Bob\nhere")));
        ASSERT_TRUE(PeerNotes::deleteNote(QStringLiteral("Cid")));
        ASSERT_TRUE(PeerNotes::moveNote(QStringLiteral("Moved"), QStringLiteral("Off")));
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_EQ(documents(QStringLiteral("Moved")), 0);
        nextMinute();
        ASSERT_TRUE(PeerNotes::setFolderSync(QStringLiteral("Off"), true));
        nextMinute();
    }
    QString documentId(const QString& title) const
    {
        for (const FakeDriveFile& f : fake->files())
            if (f.mimeType == kDriveDocumentMimeType && !f.trashed && f.title == title)
                return f.id;
        return QString();
    }
    // The request of the unit: method, path part, parameter part.
    FakeDriveFault requestOf(Unit unit) const
    {
        FakeDriveFault f;
        switch (unit) {
        case Unit::List:
            f.method = QStringLiteral("GET");
            f.pathPart = QStringLiteral("/drive/v2/files");
            // Still marked off on Drive: the run renames it before the listing.
            f.queryPart = folderId(QStringLiteral("[Sync Off] Off"));
            break;
        case Unit::CreateLocal:
            f.method = QStringLiteral("GET");
            f.pathPart = QStringLiteral("/export/") + documentId(QStringLiteral("Web"));
            break;
        case Unit::UpdateLocal:
            f.method = QStringLiteral("GET");
            f.pathPart = QStringLiteral("/export/") + documentId(QStringLiteral("Ann"));
            break;
        case Unit::UpdateServer:
            f.method = QStringLiteral("PUT");
            f.pathPart = QStringLiteral("/upload/drive/v2/files/") + documentId(QStringLiteral("Bob"));
            break;
        case Unit::CreateServer:
            f.method = QStringLiteral("POST");
            f.pathPart = QStringLiteral("/upload/drive/v2/files");
            break;
        case Unit::TrashServer:
            f.method = QStringLiteral("POST");
            f.pathPart = documentId(QStringLiteral("Cid")) + QStringLiteral("/trash");
            break;
        }
        return f;
    }
};

TEST_P(TwoDevicesMergeFaultTest, TheNextRunEndsTheMergeWithNothingLostOrTwice)
{
    const MergeCut c = GetParam();
    ASSERT_NO_FATAL_FAILURE(offChangedWhileOff());
    FakeDriveFault cut = requestOf(c.unit);
    ASSERT_FALSE(cut.pathPart.endsWith(QLatin1Char('/'))) << "a document is missing";
    ASSERT_TRUE(c.unit != Unit::List || !cut.queryPart.isEmpty()) << "the folder is missing";
    std::atomic<int> hits{0};
    if (c.cut == Cut::Stopped) {
        fake->setBeforeAnswer([this, cut, &hits](const FakeDriveRequest& r) {
            if (r.method != cut.method || !r.path.contains(cut.pathPart))
                return;
            bool inQuery = cut.queryPart.isEmpty();
            for (const QString& v : r.params)
                inQuery = inQuery || v.contains(cut.queryPart);
            if (inQuery && hits++ == 0)
                engine->forceTerminate();
        });
    } else {
        // Every try of the run is refused (units try a document again).
        cut.status = 500;
        cut.times = 1000;
        cut.carriedOut = c.cut == Cut::RefusedAfterDone;
        fake->addFault(cut);
    }

    const int result = here();
    fake->setBeforeAnswer({});
    fake->clearFaults();
    if (c.cut == Cut::Stopped) {
        ASSERT_GE(hits.load(), 1) << "the unit's request never came";
    } else if (c.fails) {
        // The merge did not end: the run says why.
        EXPECT_EQ(result, SyncResult::Failed);
        EXPECT_FALSE(engine->syncErrors.isEmpty());
    } else {
        EXPECT_EQ(result, SyncResult::Done);
    }

    // The next run here ends the merge: every note here, each once on Drive.
    const QStringList want{QStringLiteral("Off/Ann: Ann|web"), QStringLiteral("Off/Bob: Bob|here"),
                           QStringLiteral("Off/Moved: Moved|box"), QStringLiteral("Off/Web: Web|web"),
                           QStringLiteral("[folder] Box"), QStringLiteral("[folder] Off")};
    auto driveHoldsEachOnce = [&] {
        for (const char* title : {"Ann", "Bob", "Moved", "Web"})
            EXPECT_EQ(documents(QString::fromLatin1(title)), 1) << title;
        EXPECT_EQ(documents(QStringLiteral("Cid")), 0);
        EXPECT_EQ(driveFolders(QStringLiteral("Off")), 1);
    };
    ASSERT_EQ(here(), SyncResult::Done);
    EXPECT_EQ(asText(PeerNotes::contents()), asText(want));
    driveHoldsEachOnce();
    // The other device follows, and neither side changes after that.
    ASSERT_EQ(peerSync(), SyncResult::Done);
    ASSERT_EQ(here(), SyncResult::Done);
    EXPECT_EQ(asText(PeerNotes::contents()), asText(want));
    EXPECT_EQ(asText(peerContents()), asText(want));
    driveHoldsEachOnce();
}

INSTANTIATE_TEST_SUITE_P(
    MergeCuts, TwoDevicesMergeFaultTest,
    ::testing::Values(MergeCut{"listRefused", Unit::List, Cut::Refused},
                      MergeCut{"listStopped", Unit::List, Cut::Stopped},
                      MergeCut{"createLocalRefused", Unit::CreateLocal, Cut::Refused},
                      MergeCut{"createLocalStopped", Unit::CreateLocal, Cut::Stopped},
                      MergeCut{"updateLocalRefused", Unit::UpdateLocal, Cut::Refused},
                      MergeCut{"updateLocalStopped", Unit::UpdateLocal, Cut::Stopped},
                      MergeCut{"updateServerRefused", Unit::UpdateServer, Cut::Refused},
                      MergeCut{"updateServerRefusedAfterDone", Unit::UpdateServer, Cut::RefusedAfterDone},
                      MergeCut{"updateServerStopped", Unit::UpdateServer, Cut::Stopped},
                      MergeCut{"createServerRefused", Unit::CreateServer, Cut::Refused},
                      // The unit finds the document it made by its upload mark: done.
                      MergeCut{"createServerRefusedAfterDone", Unit::CreateServer, Cut::RefusedAfterDone, false},
                      MergeCut{"createServerStopped", Unit::CreateServer, Cut::Stopped},
                      MergeCut{"trashRefused", Unit::TrashServer, Cut::Refused},
                      MergeCut{"trashRefusedAfterDone", Unit::TrashServer, Cut::RefusedAfterDone},
                      MergeCut{"trashStopped", Unit::TrashServer, Cut::Stopped}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a cut the same merge ends in one run.
TEST_F(TwoDevicesMergeFaultTest, WithoutACutTheMergeEndsInOneRun)
{
    ASSERT_NO_FATAL_FAILURE(offChangedWhileOff());
    QList<FakeDriveFault> units;
    for (Unit u : {Unit::List, Unit::CreateLocal, Unit::UpdateLocal, Unit::UpdateServer, Unit::CreateServer,
                   Unit::TrashServer})
        units << requestOf(u);
    fake->clearRequests();
    ASSERT_EQ(here(), SyncResult::Done);
    QStringList asked;
    for (const FakeDriveRequest& r : fake->requests())
        asked << r.method + QLatin1Char(' ') + r.path;
    // A request of each of the merge's units.
    for (const FakeDriveFault& u : units)
        EXPECT_GT(requestsTo(u.method, u.pathPart), 0) << u.pathPart.toStdString() << "\n" << asText(asked);
    ASSERT_EQ(peerSync(), SyncResult::Done);
    EXPECT_EQ(asText(peerContents()), asText(PeerNotes::contents()));
    EXPECT_TRUE(PeerNotes::contents().contains(QStringLiteral("Off/Web: Web|web")));
}
