// Whole runs of the Drive engine against the fake Drive, clock pinned: the
// first full run, incremental runs that bring changes down and send local
// ones, retries, refusals, a user stop and a network lost mid-call.

#include "EngineFixture.h"

#include "drive/rules/DriveTitleTests.h"
#include "drive/units/NoteDocumentLock.h"
#include "model/settingsblock/SettingsBlock.h"
#include "model/EditingNote.h"
#include "platform/core/Clock.h"
#include "platform/core/DelayedCall.h"
#include "platform/googlesession/GoogleSession.h"
#include "store/SyncBits.h"
#include "toolkit/text/ZipArchive.h"

#include <QMutex>
#include <QTest>
#include <QThread>

#include <atomic>
#include <utility>

namespace {

QList<FakeDriveFile> filesIn(const FakeDrive& fake, const QString& parent, const QString& mime)
{
    QList<FakeDriveFile> out;
    for (const FakeDriveFile& f : fake.files())
        if (f.mimeType == mime && f.parents.contains(parent) && !f.trashed)
            out.append(f);
    return out;
}

std::optional<FakeDriveFile> named(const QList<FakeDriveFile>& files, const QString& title)
{
    for (const FakeDriveFile& f : files)
        if (f.title == title)
            return f;
    return std::nullopt;
}

} // namespace

class EngineRunTest : public EngineFixture {
protected:
    // A first full run with folder "Work" and a note in it; the Drive id of
    // "Work" on the fake.
    QString firstRun(int* workFolder = nullptr, int* note = nullptr)
    {
        const int work = addFolder(QStringLiteral("Work"));
        const int n = addNote(work, QStringLiteral("Plan"), QStringLiteral("Plan\nfirst line"));
        if (workFolder)
            *workFolder = work;
        if (note)
            *note = n;
        EXPECT_EQ(runSync(), SyncResult::Done);
        const std::optional<FakeDriveFile> folder = named(filesIn(*fake, rootId, kDriveFolderMimeType), "Work");
        EXPECT_TRUE(folder.has_value());
        return folder ? folder->id : QString();
    }
};

TEST_F(EngineRunTest, FirstFullRunAdoptsTheRootAndSendsFoldersAndNotes)
{
    const QString workId = firstRun();
    ASSERT_FALSE(workId.isEmpty());
    // The existing "Velvet Quilo" was adopted, not duplicated.
    int roots = 0;
    for (const FakeDriveFile& f : fake->files())
        roots += f.mimeType == kDriveFolderMimeType && f.title == kDriveRootFolderTitle ? 1 : 0;
    EXPECT_EQ(roots, 1);
    EXPECT_EQ(folderRow(0, a1).servfolderid(), rootId);
    EXPECT_EQ(filesIn(*fake, workId, kDriveDocumentMimeType).size(), 1);
    // The settings file sits in the root.
    bool settings = false;
    for (const FakeDriveFile& f : fake->files())
        settings = settings || (f.title == kDriveSettingsFileTitle && f.parents.contains(rootId));
    EXPECT_TRUE(settings);
    EXPECT_EQ(count("SELECT COUNT(*) FROM syncnote_google WHERE useridx = 1 AND belocalupdated <> 0"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM syncfolder_google WHERE useridx = 1 AND belocalupdated <> 0"), 0);
    EXPECT_GT(storedAccount().lastupdatecount(), 0);
    EXPECT_FALSE(engine->syncing);
    EXPECT_EQ(reports.results.first(), SyncResult::Started);
    EXPECT_EQ(reports.results.count(SyncResult::Done), 1);
    EXPECT_EQ(reports.progress.last(), SyncProgress::Finished);
    EXPECT_FALSE(gSettings.OPT_GOOGLESYNCERROR);
}

TEST_F(EngineRunTest, ANewRootIsCreatedWhenNoneExists)
{
    // The fake's root goes for good: nothing named "Velvet Quilo" is left.
    FakeDriveFile gone = *fake->file(rootId);
    gone.title = QStringLiteral("Old things");
    fake->addFile(gone);
    addNote(0, QStringLiteral("Loose"), QStringLiteral("Loose\nno folder"));
    EXPECT_EQ(runSync(), SyncResult::Done);
    const QString newRoot = folderRow(0, a1).servfolderid();
    ASSERT_FALSE(newRoot.isEmpty());
    EXPECT_NE(newRoot, rootId);
    EXPECT_EQ(fake->file(newRoot)->title, kDriveRootFolderTitle);
    EXPECT_EQ(filesIn(*fake, newRoot, kDriveDocumentMimeType).size(), 1);
}

TEST_F(EngineRunTest, IncrementalRunsBringServerChangesDownAndSendLocalOnes)
{
    int work = 0, note = 0;
    const QString workId = firstRun(&work, &note);
    ASSERT_FALSE(workId.isEmpty());
    const int countAfterFirst = storedAccount().lastupdatecount();

    // Elsewhere: a new document in "Work" and a new folder with one.
    Clock::advance(60);
    addDocument(workId, QStringLiteral("From elsewhere"), DocxNoteSource{{}, QStringLiteral("From elsewhere\nbody")});
    const QString homeId = addDriveFolder(QStringLiteral("Home"));
    addDocument(homeId, QStringLiteral("Groceries"), DocxNoteSource{{}, QStringLiteral("Groceries\nmilk")});
    // Here: the note edited.
    Clock::advance(60);
    Data_Note edited = *gDBAccess->getNoteWithIdx(note);
    sql(QStringLiteral("UPDATE syncnote_google SET belocalupdated = 2 WHERE localnoteid = %1 AND useridx = 1").arg(note));
    sql(QStringLiteral("UPDATE note SET regdate = %1 WHERE idx = %2").arg(Clock::now(), 0, 'f', 3).arg(note));

    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_GT(storedAccount().lastupdatecount(), countAfterFirst);
    EXPECT_EQ(count("SELECT COUNT(*) FROM note WHERE title = 'From elsewhere'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM note WHERE title = 'Groceries'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM notefolder WHERE title = 'Home'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM syncnote_google WHERE useridx = 1 AND belocalupdated <> 0"), 0);
    // A second run changes nothing and brings nothing twice.
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(count("SELECT COUNT(*) FROM note WHERE title = 'Groceries'"), 1);
    EXPECT_EQ(filesIn(*fake, workId, kDriveDocumentMimeType).size(), 2);
}

// The next notes' documents are built while one goes up; notes edited after
// their build (as the user may do during a run) go up as edited.
TEST_F(EngineRunTest, NotesEditedWhileTheRunSendsGoUpAsEdited)
{
    const int work = addFolder(QStringLiteral("Work"));
    QList<int> notes;
    for (int i = 0; i < 4; ++i)
        notes.append(addNote(work, QStringLiteral("Note %1").arg(i), QStringLiteral("first draft %1").arg(i)));
    int uploadsSeen = 0;
    engine->stepPassed = [&](int step) {
        if (step != 23 || ++uploadsSeen != 2)
            return;
        // One document is up, the next ones are built by now: all are edited.
        QThread::msleep(150);
        for (int i = 0; i < notes.size(); ++i) {
            Data_Note n = *gDBAccess->getNoteWithIdx(notes[i]);
            const QString text = QStringLiteral("edited %1").arg(i);
            ASSERT_TRUE(gDBAccess->updateNoteWithNoteDataAndText(n, text, text, false));
        }
    };
    EXPECT_EQ(runSync(), SyncResult::Done);
    engine->stepPassed = nullptr;
    const std::optional<FakeDriveFile> folder = named(filesIn(*fake, rootId, kDriveFolderMimeType), "Work");
    ASSERT_TRUE(folder.has_value());
    const QList<FakeDriveFile> docs = filesIn(*fake, folder->id, kDriveDocumentMimeType);
    ASSERT_EQ(docs.size(), notes.size());
    int edited = 0;
    for (const FakeDriveFile& d : docs) {
        ZipReader zip;
        QByteArray xml;
        ASSERT_TRUE(zip.openData(d.content) && zip.readEntry(QStringLiteral("document.xml"), &xml));
        edited += xml.contains("edited") ? 1 : 0;
    }
    // All but the one that went up before the edit.
    EXPECT_EQ(edited, notes.size() - 1);
    EXPECT_FALSE(NoteDocumentLock::isHeld());
}

// A note written while its own document goes up (the engine waiting for
// Drive's answer) keeps its mark: the next run sends it as it is now.
class WrittenWhileGoingUpTest : public EngineRunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WrittenWhileGoingUpTest, TheNextRunSendsTheNoteAsItIsNow)
{
    const bool alreadyUp = GetParam();   // an update of a sent note, else its first upload
    int work = 0, note = 0;
    if (alreadyUp) {
        firstRun(&work, &note);
        Data_Note n = *gDBAccess->getNoteWithIdx(note);
        ASSERT_TRUE(gDBAccess->updateNoteWithNoteDataAndText(n, QStringLiteral("second"), QStringLiteral("second"), false));
    } else {
        work = addFolder(QStringLiteral("Work"));
        note = addNote(work, QStringLiteral("Plan"), QStringLiteral("second"));
    }
    const int other = addFolder(QStringLiteral("Other"));
    std::atomic<int> writes{0};
    fake->setKeepBodies(true);
    fake->setBeforeAnswer([&](const FakeDriveRequest& r) {
        // The note's own upload (its title in the metadata), once.
        if (!r.path.startsWith(QLatin1String("/upload/")) || !r.body.contains("Plan") || writes.load() > 0)
            return;
        ++writes;
        // Edited and moved meanwhile.
        Data_Note n = *gDBAccess->getNoteWithIdx(note);
        n.setFolderidx(other);
        EXPECT_TRUE(gDBAccess->updateNoteWithNoteDataAndText(n, QStringLiteral("third"), QStringLiteral("third"), false));
    });
    EXPECT_EQ(runSync(), SyncResult::Done);
    fake->setBeforeAnswer(nullptr);
    ASSERT_EQ(writes.load(), 1);
    const QString rowOf = QStringLiteral("SELECT %1 FROM syncnote_google WHERE localnoteid = %2 AND useridx = 1");
    EXPECT_NE(count(rowOf.arg(QStringLiteral("belocalupdated")).arg(note)), 0);
    EXPECT_EQ(count(rowOf.arg(QStringLiteral("localparentfid")).arg(note)), other);

    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(count("SELECT COUNT(*) FROM syncnote_google WHERE useridx = 1 AND belocalupdated <> 0"), 0);
    const std::optional<FakeDriveFile> otherFolder = named(filesIn(*fake, rootId, kDriveFolderMimeType), "Other");
    ASSERT_TRUE(otherFolder.has_value());
    const QList<FakeDriveFile> docs = filesIn(*fake, otherFolder->id, kDriveDocumentMimeType);
    ASSERT_EQ(docs.size(), 1);
    ZipReader zip;
    QByteArray xml;
    ASSERT_TRUE(zip.openData(docs.first().content) && zip.readEntry(QStringLiteral("document.xml"), &xml));
    EXPECT_TRUE(xml.contains("third"));
    int documents = 0;
    for (const FakeDriveFile& f : fake->files())
        documents += f.mimeType == kDriveDocumentMimeType && !f.trashed ? 1 : 0;
    EXPECT_EQ(documents, 1);
}

INSTANTIATE_TEST_SUITE_P(UpdateOrFirstUpload, WrittenWhileGoingUpTest, ::testing::Bool());

TEST_F(EngineRunTest, TheOpenNoteIsNotSentWhileOpen)
{
    int note = 0;
    const QString workId = firstRun(nullptr, &note);
    Clock::advance(60);
    sql(QStringLiteral("UPDATE syncnote_google SET belocalupdated = 2 WHERE localnoteid = %1 AND useridx = 1").arg(note));
    editingNoteIdx = note;
    fake->clearRequests();
    EXPECT_EQ(runSync(), SyncResult::Done);
    editingNoteIdx = -1;
    EXPECT_EQ(requestsTo(QStringLiteral("PUT"), QStringLiteral("/files/")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT belocalupdated FROM syncnote_google WHERE localnoteid = %1 AND useridx = 1")
                        .arg(note)),
              2);
}

TEST_F(EngineRunTest, AFailingFeedRetriesThreeTimesASecondApartThenFailsOnce)
{
    fake->addFault({QStringLiteral("GET"), QStringLiteral("/changes"), 1, 4, 500, {}, false});
    engine->start(storedAccount());
    ASSERT_TRUE(advanceUntil([&] { return requestsTo("GET", "/changes") == 1; }));
    for (int attempt = 2; attempt <= 4; ++attempt) {
        // Not before a second has passed.
        QTest::qWait(20);
        DelayedCall::advance(0.9);
        QTest::qWait(50);
        EXPECT_EQ(requestsTo("GET", "/changes"), attempt - 1);
        ASSERT_TRUE(advanceUntil([&] { return requestsTo("GET", "/changes") == attempt; }, 200));
    }
    ASSERT_TRUE(advanceUntil([&] { return !engine->syncing; }));
    QTest::qWait(50);
    EXPECT_EQ(reports.results.count(SyncResult::Failed), 1);
    EXPECT_EQ(reports.results.count(SyncResult::Done), 0);
    EXPECT_EQ(requestsTo("GET", "/changes"), 4);
    EXPECT_FALSE(gSettings.OPT_GOOGLESYNCERROR);
}

struct RefusalCase {
    const char* name;
    int status;
    const char* reason;
    bool needAuthenticate;
    bool limit;
    bool signedIn;
};

class EngineRefusalTest : public EngineRunTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(EngineRefusalTest, ARefusedUploadEndsTheRunAsItsKindSays)
{
    const RefusalCase c = GetParam();
    int note = 0;
    firstRun(nullptr, &note);
    Clock::advance(60);
    sql(QStringLiteral("UPDATE syncnote_google SET belocalupdated = 2 WHERE localnoteid = %1 AND useridx = 1").arg(note));
    sql(QStringLiteral("UPDATE note SET regdate = %1 WHERE idx = %2").arg(Clock::now(), 0, 'f', 3).arg(note));
    const int countBefore = storedAccount().lastupdatecount();
    // Every upload of the note's document is refused (a 401 survives the
    // token refresh because the refresh itself is refused).
    if (c.status == 401)
        fake->revokeRefreshTokens();
    fake->addFault({QString(), QStringLiteral("/upload/"), 1, 20, c.status, QString::fromLatin1(c.reason), false});
    const qsizetype before = reports.results.size();
    EXPECT_EQ(runSync(), SyncResult::Failed);
    QTest::qWait(50);
    DelayedCall::advance(5);
    QTest::qWait(50);
    EXPECT_EQ(reports.results.mid(before).count(SyncResult::Failed), 1);
    EXPECT_EQ(bool(engine->needAuthenticate), c.needAuthenticate);
    EXPECT_EQ(bool(engine->isLimitError), c.limit);
    EXPECT_EQ(GoogleSession::sharedSession()->hasAuthorizer(), c.signedIn);
    EXPECT_EQ(storedAccount().lastupdatecount(), countBefore);
    if (c.needAuthenticate || c.limit) {
        ASSERT_EQ(engine->syncErrors.size(), 1);
        // Filed with the note's title.
        EXPECT_EQ(engine->syncErrors.first()->generalList->first().extraInfo, QStringLiteral("Plan"));
    }
    EXPECT_FALSE(engine->syncing);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EngineRefusalTest,
                         ::testing::Values(RefusalCase{"quota", 403, "storageQuotaExceeded", false, true, true},
                                           RefusalCase{"payment", 402, "", false, true, true},
                                           RefusalCase{"rateLimit", 403, "userRateLimitExceeded", false, false, true},
                                           RefusalCase{"signIn", 401, "authError", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineRunTest, AUserStopDetachesTheUnitsAndKeepsTheChangeId)
{
    firstRun();
    const int countBefore = storedAccount().lastupdatecount();
    Clock::advance(60);
    addNote(0, QStringLiteral("One more"), QStringLiteral("One more\nbody"));
    addDriveFolder(QStringLiteral("Elsewhere"));
    // The upload hangs until the stop.
    fake->addFault({QStringLiteral("POST"), QStringLiteral("/upload/"), 1, 1, 0, {}, true});
    const qsizetype before = reports.results.size();
    engine->start(storedAccount());
    ASSERT_TRUE(advanceUntil([&] { return requestsTo("POST", "/upload/") >= 1; }));
    engine->forceTerminate();
    ASSERT_TRUE(advanceUntil([&] { return !engine->syncing; }));
    QTest::qWait(50);
    const QList<int> got = reports.results.mid(before);
    EXPECT_EQ(got.count(SyncResult::Done), 1);
    EXPECT_EQ(got.count(SyncResult::Failed), 0);
    EXPECT_EQ(storedAccount().lastupdatecount(), countBefore);
}

TEST_F(EngineRunTest, TheNetworkLostWhileACallIsOutEndsTheRunAsFailed)
{
    firstRun();
    Clock::advance(60);
    addNote(0, QStringLiteral("One more"), QStringLiteral("One more\nbody"));
    fake->addFault({QStringLiteral("POST"), QStringLiteral("/upload/"), 1, 1, 503, {}, false});
    const qsizetype before = reports.results.size();
    engine->start(storedAccount());
    // The network goes as soon as the upload is on its way.
    ASSERT_TRUE(advanceUntil([&] {
        if (requestsTo("POST", "/upload/") >= 1)
            reachable = false;
        return !reachable;
    }));
    ASSERT_TRUE(advanceUntil([&] { return !engine->syncing; }));
    QTest::qWait(50);
    const QList<int> got = reports.results.mid(before);
    EXPECT_EQ(got.count(SyncResult::Failed), 1);
    EXPECT_EQ(got.count(SyncResult::Done), 0);
    EXPECT_TRUE(engine->isExceptionError);
}

// The steps a run passes, as the machine tells them: only the steps that can
// hold work (and the settings-file steps), a step passed several times in a
// row told once.
class StepOrderTest : public EngineRunTest {
protected:
    void SetUp() override
    {
        EngineRunTest::SetUp();
        engine->stepPassed = [this](int step) {
            static const QList<int> kWorking{1, 2, 3, 4, 6, 10, 11, 12, 13, 15, 16, 20, 21, 22, 23, 24, 25, 28, 35, 36};
            if (!kWorking.contains(step))
                return;
            QMutexLocker lock(&mutex);
            if (passed.isEmpty() || passed.last() != step)
                passed.append(step);
        };
    }
    QList<int> takeSteps()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(passed, {});
    }
    QMutex mutex;
    QList<int> passed;
};

TEST_F(StepOrderTest, AKnownRootAndANewRootPassTheirSteps)
{
    // A first (full) run with the root on Drive: no step 1 in this mode; no
    // settings file yet, so the run goes on without one (6); the folder goes
    // up (20), its settings rewrite (4) finds no file and writes a new one
    // (3), then the note (23).
    firstRun();
    EXPECT_EQ(takeSteps(), (QList<int>{6, 10, 11, 12, 13, 15, 16, 20, 4, 3, 20, 21, 22, 23, 24, 25, 28, 35, 36}));

    // An incremental run with the root known: step 1 finds it by its id.
    Clock::advance(60);
    addNote(0, QStringLiteral("Loose"), QStringLiteral("Loose\nbody"));
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(takeSteps(), (QList<int>{1, 6, 10, 11, 12, 13, 15, 16, 20, 21, 22, 23, 24, 25, 28, 35, 36}));

    // The root gone for good: step 1 finds nothing, step 2 makes a new root,
    // the settings file is written into it (3), and everything goes up again.
    FakeDriveFile gone = *fake->file(rootId);
    gone.trashed = true;
    fake->addFile(gone);
    Clock::advance(60);
    addNote(0, QStringLiteral("Later"), QStringLiteral("Later\nbody"));
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_EQ(takeSteps(), (QList<int>{1, 2, 3, 10, 11, 12, 13, 15, 16, 20, 4, 20, 21, 22, 23, 24, 25, 28, 35, 36}));
}

TEST_F(EngineRunTest, TerminatingEndsACallThatHoldsTheEnginesThread)
{
    firstRun();
    // Only the termination can end this call in time: its own time-out is ten minutes.
    DriveClientOptions o;
    o.timeoutMs = 600000;
    o.retry = false;
    service = std::make_unique<DriveClient>(service->endpoints(), service->authorizer(), o);
    Clock::advance(60);
    addNote(0, QStringLiteral("One more"), QStringLiteral("One more\nbody"));
    fake->addFault({QStringLiteral("POST"), QStringLiteral("/upload/"), 1, 1, 0, {}, true});
    fake->clearRequests();
    engine->start(storedAccount());
    ASSERT_TRUE(advanceUntil([&] { return requestsTo("POST", "/upload/") >= 1; }));
    EXPECT_TRUE(engine->terminateSync());
    EXPECT_FALSE(engine->syncing);
    // What the held call's unit held is let go: a later run can build its documents.
    EXPECT_FALSE(NoteDocumentLock::isHeld());
}
