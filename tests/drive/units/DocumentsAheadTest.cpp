// Upload documents built ahead off the engine's thread: handed out only for the note as
// it is when sent, never for the open note or a note whose build marks
// files, nothing left after a stop, and the upload unit building the
// document itself whenever nothing fits.

#include "UnitsFixture.h"
#include "WorkGate.h"

#include "drive/units/NoteDocumentPrefetch.h"
#include "drive/units/NoteDocumentSource.h"

#include "model/EditingNote.h"
#include "platform/core/DataHome.h"
#include "toolkit/text/ZipArchive.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

QString documentXml(const QByteArray& docx)
{
    ZipReader zip;
    QByteArray xml;
    if (!zip.openData(docx) || !zip.readEntry(QStringLiteral("document.xml"), &xml))
        return QString();
    return QString::fromUtf8(xml);
}

class DocumentsAheadTest : public UnitsFixture {
protected:
    void SetUp() override
    {
        UnitsFixture::SetUp();
        driveWork = "new";
        work = addFolder("Work", &driveWork);
    }
    void TearDown() override
    {
        editingNoteIdx = -1;
        UnitsFixture::TearDown();
    }
    DocxNoteSource sourceNow(int note) const
    {
        DriveStore store(*gDBAccess);
        return noteDocumentSource(store, *gDBAccess->getNoteWithIdx(note));
    }
    // The note's first upload by a unit with these documents ahead.
    UnitOutcome send(int note, std::shared_ptr<NoteDocumentPrefetch> ahead)
    {
        auto u = unit(UnitType::CreateServerNote);
        u->itsSyncnotedb = noteRow(note, a1);
        u->itsSyncfolderdb = folderRow(work, a1);
        u->documentsAhead = std::move(ahead);
        UnitOutcome out;
        run(*u, out);
        return out;
    }
    // The text of the document the unit left on the fake.
    QString sentText(const UnitOutcome& out)
    {
        const std::optional<FakeDriveFile> doc = fake->file(out.result.id);
        return doc ? documentXml(doc->content) : QString();
    }
    int photoNote(const QString& title)
    {
        const QString dir = DataHome::quiloFolder() + "/image";
        QDir().mkpath(dir);
        QImage img(32, 24, QImage::Format_RGB32);
        img.fill(Qt::darkBlue);
        EXPECT_TRUE(img.save(dir + "/ahead.jpg", "JPG"));
        const int note = addNote(work, title, "Photo:\n");
        EXPECT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"ahead.jpg"}, note, true));
        EXPECT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|7", note, true));
        Data_Note n = *gDBAccess->getNoteWithIdx(note);
        n.setHtml(0x1);
        EXPECT_TRUE(gDBAccess->updateNoteWithNoteData(n, true));
        return note;
    }

    // A worker whose every build waits at the gate until it is released.
    std::shared_ptr<NoteDocumentPrefetch> gatedPrefetch(WorkGate& gate)
    {
        return std::make_shared<NoteDocumentPrefetch>(DriveStore(*gDBAccess), [this, &gate](const DocxNoteSource& s) {
            gate.wait();
            return text.makeDocxDataByNote(s);
        });
    }

    QString driveWork;
    int work = 0;
};

} // namespace

// The package goes up as built ahead; the unit does not build it again.
TEST_F(DocumentsAheadTest, AReadyPackageGoesUpAsTheNotesDocument)
{
    const int note = addNote(work, "Ahead", "built on the worker");
    std::atomic<int> builds{0};
    auto ahead = std::make_shared<NoteDocumentPrefetch>(DriveStore(*gDBAccess), [&](const DocxNoteSource& s) {
        ++builds;
        return text.makeDocxDataByNote(s);
    });
    ahead->want({note});
    ASSERT_EVENTUALLY_EQ(ahead->counts().built, 1);

    const UnitOutcome out = send(note, ahead);
    ASSERT_FALSE(out.error) << out.error.toString().toStdString();
    EXPECT_EQ(ahead->counts().taken, 1);
    // Nothing wrote to the note since its read: not read again to be sent.
    EXPECT_EQ(ahead->counts().unchanged, 1);
    EXPECT_EQ(builds.load(), 1);
    EXPECT_TRUE(sentText(out).contains("built on the worker"));
    EXPECT_EQ(noteRow(note, a1).servnoteid(), out.result.id);
    EXPECT_FALSE(NoteDocumentLock::isHeld());
}

// Whatever changed between the build and the send, the note goes up as it
// is now: the package is refused and the unit builds the document itself.
TEST_F(DocumentsAheadTest, ANoteChangedAfterItsBuildGoesUpWithTheChange)
{
    struct Case {
        const char* name;
        std::function<void(int note)> change;
        const char* sent;   // in the document that goes up
    } cases[] = {
        {"text edited (same second, same title)",
         [](int note) {
             Data_Note n = *gDBAccess->getNoteWithIdx(note);
             ASSERT_TRUE(gDBAccess->updateNoteWithNoteDataAndText(n, "second draft", "second draft", false));
         },
         "second draft"},
        {"row changed, text the same",
         [](int note) {
             Data_Note n = *gDBAccess->getNoteWithIdx(note);
             n.setTitle("Renamed");
             n.setStatus(n.status() + 1);
             ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(n, false));
         },
         "first draft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int note = addNote(work, "Draft", "first draft");
        auto ahead = std::make_shared<NoteDocumentPrefetch>(DriveStore(*gDBAccess));
        ahead->want({note});
        ASSERT_EVENTUALLY_EQ(ahead->counts().built, 1);
        c.change(note);

        const UnitOutcome out = send(note, ahead);
        ASSERT_FALSE(out.error) << out.error.toString().toStdString();
        EXPECT_EQ(ahead->counts().taken, 0);
        EXPECT_EQ(ahead->counts().refused, 1);
        EXPECT_TRUE(sentText(out).contains(c.sent));
        const DocxNoteSource now = sourceNow(note);
        EXPECT_EQ(documentXml(fake->file(out.result.id)->content), documentXml(text.makeDocxDataByNote(now)));
    }
}

// A photo replaced under the same name changes nothing in the store: its
// file stamps refuse the package.
TEST_F(DocumentsAheadTest, APhotoReplacedAfterTheBuildRefusesThePackage)
{
    const int note = photoNote("Photo");
    auto ahead = std::make_shared<NoteDocumentPrefetch>(DriveStore(*gDBAccess));
    ahead->want({note});
    ASSERT_EVENTUALLY_EQ(ahead->counts().built, 1);

    QImage bigger(320, 200, QImage::Format_RGB32);
    bigger.fill(Qt::red);
    ASSERT_TRUE(bigger.save(DataHome::quiloFolder() + "/image/ahead.jpg", "JPG"));
    EXPECT_FALSE(ahead->take(sourceNow(note)).has_value());
    EXPECT_EQ(ahead->counts().refused, 1);

    // Unchanged since its build: taken.
    ahead->want({note});
    ASSERT_EVENTUALLY_EQ(ahead->counts().built, 2);
    const std::optional<QByteArray> ready = ahead->take(sourceNow(note));
    ASSERT_TRUE(ready.has_value());
    ZipReader zip;
    ASSERT_TRUE(zip.openData(*ready));
    EXPECT_TRUE(zip.entryNames().contains("ahead.jpg"));
}

// The note open in the editor and notes whose build marks their drawing or
// map files are left to the send path.
TEST_F(DocumentsAheadTest, TheOpenNoteAndMarkedFilesAreNotBuiltAhead)
{
    const int open = addNote(work, "Open", "being typed");
    const int drawing = addNote(work, "Drawing", "a sketch");
    Data_Note d = *gDBAccess->getNoteWithIdx(drawing);
    d.setHtml(0x100);
    ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(d, true));
    const int plain = addNote(work, "Plain", "plain text");

    std::atomic<int> builds{0};
    auto ahead = std::make_shared<NoteDocumentPrefetch>(DriveStore(*gDBAccess), [&](const DocxNoteSource& s) {
        ++builds;
        return text.makeDocxDataByNote(s);
    });
    editingNoteIdx = open;
    ahead->want({open, drawing, plain});
    ASSERT_EVENTUALLY_EQ(ahead->counts().built + ahead->counts().failed, 3);
    EXPECT_EQ(builds.load(), 1);
    EXPECT_FALSE(ahead->take(sourceNow(open)).has_value());
    EXPECT_FALSE(ahead->take(sourceNow(drawing)).has_value());
    EXPECT_TRUE(ahead->take(sourceNow(plain)).has_value());
}

// A build that fails leaves the unit to build and send the document as ever.
TEST_F(DocumentsAheadTest, AFailedBuildFallsBackToBuildingAtSendTime)
{
    const int note = addNote(work, "Fallback", "sent all the same");
    auto ahead = std::make_shared<NoteDocumentPrefetch>(DriveStore(*gDBAccess),
                                                        [](const DocxNoteSource&) { return QByteArray(); });
    ahead->want({note});
    ASSERT_EVENTUALLY_EQ(ahead->counts().failed, 1);

    const UnitOutcome out = send(note, ahead);
    ASSERT_FALSE(out.error) << out.error.toString().toStdString();
    EXPECT_EQ(ahead->counts().taken, 0);
    EXPECT_TRUE(sentText(out).contains("sent all the same"));
    EXPECT_EQ(noteRow(note, a1).beLUpdated(), 0);
}

// A note still waiting its turn is built by the sender at once, not waited
// for; the one in hand is waited for and taken.
TEST_F(DocumentsAheadTest, TakeWaitsOnlyForTheNoteInHand)
{
    const int first = addNote(work, "First", "one");
    const int second = addNote(work, "Second", "two");
    WorkGate gate;
    auto ahead = gatedPrefetch(gate);
    ahead->want({first, second});
    ASSERT_EVENTUALLY_EQ(gate.entered.load(), 1);
    EXPECT_FALSE(ahead->take(sourceNow(second)).has_value());

    auto inHand = std::async(std::launch::async, [&] { return ahead->take(sourceNow(first)); });
    EXPECT_EQ(inHand.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    gate.release();
    const std::optional<QByteArray> got = inHand.get();
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(documentXml(*got).contains("one"));
    EXPECT_EQ(gate.entered.load(), 1);   // the second was never built
}

// A build that hangs is not waited for long: the sender builds the note
// itself, and the late package is never handed out.
TEST_F(DocumentsAheadTest, AHungBuildLeavesTheNoteToTheSender)
{
    const int note = addNote(work, "Slow", "slow build");
    WorkGate gate;
    auto ahead = gatedPrefetch(gate);
    ahead->want({note});
    ASSERT_EVENTUALLY_EQ(gate.entered.load(), 1);
    EXPECT_FALSE(ahead->take(sourceNow(note)).has_value());
    gate.release();
    ASSERT_EVENTUALLY_EQ(ahead->counts().built, 1);
    ahead->want({});
    EXPECT_FALSE(ahead->take(sourceNow(note)).has_value());
    EXPECT_EQ(ahead->counts().taken, 0);
}

// A stop while a build is in hand waits for it, keeps nothing, and nothing
// is built or handed out afterwards.
TEST_F(DocumentsAheadTest, AStopWhileBuildingWaitsForTheBuildAndKeepsNothing)
{
    const int first = addNote(work, "First", "one");
    const int second = addNote(work, "Second", "two");
    WorkGate gate;
    auto ahead = gatedPrefetch(gate);
    ahead->want({first, second});
    ASSERT_EVENTUALLY_EQ(gate.entered.load(), 1);

    auto stopped = std::async(std::launch::async, [&] { ahead->stop(); });
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    gate.release();
    stopped.get();
    EXPECT_EQ(gate.entered.load(), 1);
    EXPECT_FALSE(ahead->take(sourceNow(first)).has_value());
    ahead->want({second});
    EXPECT_FALSE(ahead->take(sourceNow(second)).has_value());
    EXPECT_EQ(gate.entered.load(), 1);
    EXPECT_EQ(ahead->counts().taken, 0);

    // A unit holding the stopped object sends as ever.
    const UnitOutcome out = send(second, ahead);
    ASSERT_FALSE(out.error) << out.error.toString().toStdString();
    EXPECT_TRUE(sentText(out).contains("two"));
}

// The object deleted while a build is in hand: the deletion waits for that
// build, and the notes after it are never built.
TEST_F(DocumentsAheadTest, DeletedWhileBuildingWaitsForTheBuildAndBuildsNoMore)
{
    const int first = addNote(work, "First", "one");
    const int second = addNote(work, "Second", "two");
    WorkGate gate;
    std::atomic<int> builds{0};
    const DriveStore store(*gDBAccess);
    auto ahead = std::make_unique<NoteDocumentPrefetch>(store, [this, &gate, &builds](const DocxNoteSource& s) {
        gate.wait();
        ++builds;
        return text.makeDocxDataByNote(s);
    });
    ahead->want({first, second});
    ASSERT_EVENTUALLY_EQ(gate.entered.load(), 1);
    auto deleted = std::async(std::launch::async, [&] { ahead.reset(); });
    EXPECT_EQ(deleted.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    gate.release();
    deleted.get();
    EXPECT_EQ(builds.load(), 1);
    QTest::qWait(30);
    EXPECT_EQ(gate.entered.load(), 1);
    EXPECT_EQ(builds.load(), 1);
}

// The worker never waits for the store while someone holds it: a stop from
// the thread that holds the store's lock (inside a transaction) returns.
TEST_F(DocumentsAheadTest, AStopFromInsideATransactionDoesNotWaitForTheWorker)
{
    const int note = addNote(work, "Held", "store held");
    auto ahead = std::make_shared<NoteDocumentPrefetch>(DriveStore(*gDBAccess));
    ASSERT_TRUE(gDBAccess->beginTransaction());
    ahead->want({note});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ahead->stop();
    ASSERT_TRUE(gDBAccess->endTransaction());
    EXPECT_EQ(ahead->counts().built, 0);
}
