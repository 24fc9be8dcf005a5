// Note documents sent to the fake Drive: create and update with their rows,
// the size limit, the delete rules and the other accounts' rows.

#include "FakeConverter.h"
#include "UnitsFixture.h"

#include "platform/core/DataHome.h"
#include "store/SyncBits.h"
#include "toolkit/text/PictureOrigin.h"
#include "toolkit/text/ZipArchive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QRandomGenerator>

#include <iostream>

namespace {

class NoteUploadTest : public UnitsFixture {
protected:
    void SetUp() override
    {
        UnitsFixture::SetUp();
        driveWork = "new";
        work = addFolder("Work", &driveWork);
    }
    std::unique_ptr<GoogleUnitProcess> noteUnit(int type, int note)
    {
        auto u = unit(type);
        u->itsSyncnotedb = noteRow(note, a1);
        u->itsSyncfolderdb = folderRow(work, a1);
        return u;
    }
    // Every document's export answered with more bytes than are read.
    void exportsUnreadable()
    {
        FakeDriveFault fault;
        fault.method = "GET";
        fault.pathPart = "/export/";
        fault.times = 100;
        fault.oversizeBytes = 4096;
        fake->addFault(fault);
    }
    int uploadCount() const
    {
        int n = 0;
        for (const FakeDriveRequest& r : fake->requests())
            n += r.path.startsWith("/upload/") ? 1 : 0;
        return n;
    }
    // A photo note whose document is exactly `bytes` long when `exact`, found
    // by padding the picture file (decoders stop at its end marker).
    int noteWithDocumentOf(qint64 bytes)
    {
        const QString dir = DataHome::quiloFolder() + "/image";
        QDir().mkpath(dir);
        QImage img(64, 64, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        EXPECT_TRUE(img.save(dir + "/big.jpg", "JPG"));
        QFile f(dir + "/big.jpg");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray jpeg = f.readAll();
        f.close();
        QRandomGenerator rng(42);
        QByteArray noise(int(bytes), Qt::Uninitialized);
        for (qsizetype i = 0; i < noise.size(); ++i)
            noise[i] = char(rng.bounded(256));

        const int note = addNote(work, "Big", "Photo:\n");
        EXPECT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"big.jpg"}, note, true));
        EXPECT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|7", note, true));
        Data_Note n = *gDBAccess->getNoteWithIdx(note);
        n.setHtml(0x1);
        EXPECT_TRUE(gDBAccess->updateNoteWithNoteData(n, true));
        DocxNoteSource source;
        source.info = n;
        source.text = "Photo:\n";
        source.attachinfo = "IMAGE|7";
        source.image = "big.jpg";
        // Padding p gives a document of size(p); search the p that gives `bytes`.
        auto sizeWith = [&](qint64 pad) {
            QFile out(dir + "/big.jpg");
            EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(jpeg);
            out.write(noise.constData(), pad);
            out.close();
            return qint64(docxOf(source).size());
        };
        qint64 lo = 0, hi = bytes;
        while (lo < hi) {
            const qint64 mid = (lo + hi + 1) / 2;
            if (sizeWith(mid) <= bytes)
                lo = mid;
            else
                hi = mid - 1;
        }
        documentSize = sizeWith(lo);
        return note;
    }

    QString driveWork;
    int work = 0;
    qint64 documentSize = 0;
};

} // namespace

TEST_F(NoteUploadTest, CreateThenUpdateWritesTheRow)
{
    const int note = addNote(work, "Groceries", "milk\nbread");
    auto create = noteUnit(UnitType::CreateServerNote, note);
    UnitOutcome made;
    run(*create, made);
    ASSERT_FALSE(made.error) << made.error.toString().toStdString();
    const FakeDriveFile doc = *fake->file(made.result.id);
    EXPECT_EQ(doc.title, "Groceries");
    EXPECT_EQ(doc.parents, QStringList{driveWork});
    EXPECT_EQ(doc.mimeType, kDriveDocumentMimeType);
    Data_SyncNote row = noteRow(note, a1);
    EXPECT_EQ(row.servnoteid(), made.result.id);
    EXPECT_EQ(row.servparentfid(), driveWork);
    EXPECT_EQ(row.beLUpdated(), 0);
    EXPECT_EQ(row.localparentfid(), work);
    EXPECT_DOUBLE_EQ(row.servupdate(), made.result.modifiedSeconds());
    EXPECT_FALSE(NoteDocumentLock::isHeld());

    Data_Note edited = *gDBAccess->getNoteWithIdx(note);
    edited.setTitle("Groceries today");
    ASSERT_TRUE(gDBAccess->updateNoteWithNoteDataAndText(edited, "milk\nbread\neggs", "milk", false));
    auto update = noteUnit(UnitType::UpdateServerNote, note);
    UnitOutcome upd;
    run(*update, upd);
    ASSERT_FALSE(upd.error) << upd.error.toString().toStdString();
    EXPECT_EQ(upd.result.id, made.result.id);
    EXPECT_EQ(fake->file(made.result.id)->title, "Groceries today");
    EXPECT_EQ(noteRow(note, a1).beLUpdated(), 0);
    // Still a Google Docs document (the engine lists only those): its content
    // replaced by the DOCX, sent under its own type, with no convert (which
    // has no function on an update).
    EXPECT_EQ(fake->file(made.result.id)->mimeType, kDriveDocumentMimeType);
    EXPECT_EQ(fake->file(made.result.id)->contentType, kDocxMimeType);
    for (const FakeDriveRequest& r : fake->requests()) {
        if (r.method == "PUT") {
            EXPECT_FALSE(r.params.contains("convert")) << r.path.toStdString();
        }
    }

    // Gone on the server: -19999 at once.
    const auto before = uploadCount();
    fake->addFault({"GET", "/drive/v2/files/" + made.result.id, 1, 1, 404, "notFound", false});
    auto missing = noteUnit(UnitType::UpdateServerNote, note);
    UnitOutcome m;
    run(*missing, m);
    EXPECT_TRUE(isUnitError(m.error, UnitError::NotFound));
    EXPECT_EQ(uploadCount(), before);
}

// The document a note goes up as opens in a reader nobody here wrote.
TEST_F(NoteUploadTest, TheUploadedDocumentOpensInAnotherReader)
{
    const QString pandoc = QStandardPaths::findExecutable("pandoc");
    if (pandoc.isEmpty())
        GTEST_SKIP() << "pandoc is not installed";
    const int note = addNote(work, "Groceries", "milk and honey\nbread");
    auto create = noteUnit(UnitType::CreateServerNote, note);
    UnitOutcome made;
    run(*create, made);
    ASSERT_FALSE(made.error) << made.error.toString().toStdString();
    const FakeDriveFile doc = *fake->file(made.result.id);
    ASSERT_EQ(doc.contentType, kDocxMimeType);

    QTemporaryDir dir;
    QFile f(dir.filePath("note.docx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(doc.content);
    f.close();
    QProcess reader;
    reader.start(pandoc, {"--from=docx", "--to=plain", "--wrap=none", f.fileName()});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    EXPECT_TRUE(text.contains("milk and honey")) << text.toStdString();
    EXPECT_TRUE(text.contains("bread")) << text.toStdString();
}

// The insert is carried out but its answer is lost (a 503 after Drive stored
// the document): the retry finds the document by the note's mark and takes it
// instead of sending the note a second time.
TEST_F(NoteUploadTest, ACreateWhoseAnswerWasLostIsNotSentTwice)
{
    const int note = addNote(work, "Once", "only once");
    FakeDriveFault lost{"POST", "/upload/", 1, 1, 503, "backendError", false};
    lost.carriedOut = true;
    fake->addFault(lost);
    auto create = noteUnit(UnitType::CreateServerNote, note);
    UnitOutcome made;
    run(*create, made);
    ASSERT_FALSE(made.error) << made.error.toString().toStdString();
    EXPECT_EQ(uploadCount(), 1);
    int copies = 0;
    for (const FakeDriveFile& f : fake->files())
        copies += f.title == QLatin1String("Once") && !f.trashed ? 1 : 0;
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(noteRow(note, a1).servnoteid(), made.result.id);
    EXPECT_EQ(noteRow(note, a1).beLUpdated(), 0);
}

TEST_F(NoteUploadTest, MissingNoteOrFolderIdIsRefused)
{
    const int note = addNote(work, "Lost", "x");
    auto noNote = noteUnit(UnitType::CreateServerNote, note);
    Data_SyncNote gone = *noNote->itsSyncnotedb;
    gone.setLocalnoteid(9999);
    noNote->itsSyncnotedb = gone;
    UnitOutcome a;
    run(*noNote, a);
    EXPECT_TRUE(isUnitError(a.error, UnitError::MissingLocal));

    // A folder row without a Drive id would put the document in the root of
    // the user's Drive.
    const int loose = addFolder("Loose");
    const int inLoose = addNote(loose, "Loose note", "x");
    auto noParent = unit(UnitType::CreateServerNote);
    noParent->itsSyncnotedb = noteRow(inLoose, a1);
    noParent->itsSyncfolderdb = folderRow(loose, a1);
    UnitOutcome b;
    run(*noParent, b);
    EXPECT_TRUE(isUnitError(b.error, UnitError::MissingLocal));
    EXPECT_EQ(uploadCount(), 0);
}

TEST_F(NoteUploadTest, DocumentSizeLimit)
{
    struct Case {
        const char* name;
        qint64 target;
        bool sent;
    } cases[] = {
        {"at the limit", kMaxNoteDocumentBytes, true},
        {"one byte over", kMaxNoteDocumentBytes + 1, false},
    };
    for (const Case& c : cases) {
        const int note = noteWithDocumentOf(c.target);
        if (c.sent)
            ASSERT_LE(documentSize, kMaxNoteDocumentBytes) << c.name;
        else
            ASSERT_GT(documentSize, kMaxNoteDocumentBytes) << c.name;
        ASSERT_GT(documentSize, kMaxNoteDocumentBytes - 64) << c.name;
        const int uploadsBefore = uploadCount();
        auto u = noteUnit(UnitType::CreateServerNote, note);
        UnitOutcome out;
        run(*u, out);
        if (c.sent) {
            EXPECT_FALSE(out.error) << c.name << out.error.toString().toStdString();
            EXPECT_EQ(uploadCount(), uploadsBefore + 1) << c.name;
        } else {
            // Built once, refused, not retried: the same note would come out the same.
            EXPECT_TRUE(isUnitError(out.error, UnitError::TooLarge)) << c.name;
            EXPECT_EQ(uploadCount(), uploadsBefore) << c.name;
            EXPECT_EQ(u->retryUpload, 0) << c.name;
            EXPECT_FALSE(QFile::exists(DataHome::quiloFolder() + "/image/note.docx")) << c.name;
        }
    }
}

TEST_F(NoteUploadTest, DeleteRules)
{
    struct Case {
        const char* name;
        bool link;
        int fault;            // 0: none
        bool rowKept;
        bool rowRelinked;     // servnoteid emptied, parent the new folder
        bool trashed;
    } cases[] = {
        {"unlinked, trashed", false, 0, false, false, true},
        {"unlinked, refused: kept for next time", false, 500, true, false, false},
        {"unlinked, already gone", false, 404, false, false, false},
        {"linked, trashed", true, 0, true, true, true},
        {"linked, refused", true, 500, true, false, false},
    };
    QString driveOff = "new";
    const int off = addFolder("Off", &driveOff);
    for (const Case& c : cases) {
        const int note = addNote(work, c.name, "x");
        auto create = noteUnit(UnitType::CreateServerNote, note);
        UnitOutcome made;
        run(*create, made);
        ASSERT_FALSE(made.error);
        // The note-service account uploaded it too.
        sql(QStringLiteral("UPDATE syncnote_ever SET servnoteid = 'en-%1', belocalupdated = 0 WHERE localnoteid = %1").arg(note));
        if (c.fault)
            fake->addFault({"POST", "/trash", 1, 1, c.fault, "x", false});
        auto del = noteUnit(UnitType::DeleteServerNote, note);
        del->link = c.link;
        if (c.link)
            del->itsSyncfolderdb = folderRow(off, a1);
        UnitOutcome out;
        run(*del, out);
        EXPECT_EQ(bool(out.error), c.fault == 500) << c.name;
        const std::optional<Data_SyncNote> row = gDBAccess->getNoteFromSyncDBByLocalNoteIdx(note, a1);
        EXPECT_EQ(row.has_value(), c.rowKept) << c.name;
        if (row) {
            EXPECT_EQ(row->servnoteid().isEmpty(), c.rowRelinked) << c.name;
            EXPECT_EQ(row->servparentfid() == driveOff, c.rowRelinked) << c.name;
            if (c.link) {
                EXPECT_EQ(row->beLUpdated(), 0) << c.name;
            }
        }
        const bool dropped = !c.link && c.fault != 500;
        EXPECT_EQ(noteRow(note, ever).beLUpdated() == SyncBits::Deleted, dropped) << c.name;
        EXPECT_EQ(!gDBAccess->getNoteFromSyncDBByLocalNoteIdx(note, a6), dropped) << c.name;   // never uploaded: gone
        EXPECT_EQ(fake->file(made.result.id).has_value() && fake->file(made.result.id)->trashed, c.trashed) << c.name;
    }
    auto noId = unit(UnitType::DeleteServerNote);
    noId->itsSyncnotedb = Data_SyncNote();
    UnitOutcome n;
    run(*noId, n);
    EXPECT_TRUE(isUnitError(n.error, UnitError::MissingLocal));
}

namespace {

// A JPEG of `bytes` in all: a small picture, then noise its decoders never
// read (they stop at its end marker).
QByteArray paddedJpeg(const QColor& colour, qint64 bytes, quint32 seed)
{
    QImage img(64, 64, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPEG");
    QRandomGenerator rng(seed);
    while (out.size() < bytes)
        out.append(char(rng.bounded(256)));
    return out;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The JPEG entries of a package.
QList<QByteArray> jpegsIn(const QByteArray& docx)
{
    QList<QByteArray> out;
    ZipReader zip;
    if (!zip.openData(docx))
        return out;
    for (const QString& name : zip.entryNames()) {
        QByteArray bytes;
        if (name.endsWith(QLatin1String(".jpg")) && zip.readEntry(name, &bytes))
            out << bytes;
    }
    return out;
}

} // namespace

// A note holding a picture known as the drive's copy, kept here smaller:
// its update goes up with the drive's own copy put back, and the document
// bound is on what this device puts in. When the export cannot be read or
// no longer holds that copy, the change goes up with this device's copy
// (the record here was made by no download of this document: nothing told).
TEST_F(NoteUploadTest, UpdatePutsBackTheDrivesOwnPictureOrSendsTheOneHere)
{
    enum class Drive { Holds, HoldsAnother, HoldsNone, Unreadable };
    struct Case {
        const char* name;
        Drive drive;
        qint64 original;   // the drive's picture's size
        qint64 added;      // a picture added here (0: none)
        int error;         // 0: sent; else TooLarge's code
    } cases[] = {
        {"the export holds it", Drive::Holds, 20'000, 0, 0},
        {"the export holds it, above the bound", Drive::Holds, 2'500'000, 0, 0},
        {"the export holds another picture", Drive::HoldsAnother, 20'000, 0, 0},
        {"the export holds no picture", Drive::HoldsNone, 20'000, 0, 0},
        {"the export cannot be read", Drive::Unreadable, 20'000, 0, 0},
        {"what is added here is above the bound", Drive::Holds, 2'500'000, kMaxNoteDocumentBytes + 1000,
         UnitError::TooLarge},
    };
    const QString images = DataHome::quiloFolder() + "/image/";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const QByteArray original = paddedJpeg(Qt::darkRed, c.original, quint32(n));
        const int note = addNote(work, QStringLiteral("Photo %1").arg(n), "Photo:\n");
        auto create = noteUnit(UnitType::CreateServerNote, note);
        UnitOutcome made;
        run(*create, made);
        ASSERT_FALSE(made.error) << made.error.toString().toStdString();

        // The drive's document holds the original (or not).
        DocxNoteSource theirs;
        theirs.info = *gDBAccess->getNoteWithIdx(note);
        theirs.text = "Photo:\n";
        if (c.drive == Drive::Holds || c.drive == Drive::HoldsAnother || c.drive == Drive::Unreadable) {
            const QString name = QStringLiteral("drive_%1.jpg").arg(n);
            ASSERT_TRUE(writeBytes(images + name,
                                   c.drive == Drive::HoldsAnother ? paddedJpeg(Qt::darkBlue, 20'000, 99) : original));
            theirs.info.setHtml(0x1);
            theirs.attachinfo = "IMAGE|7";
            theirs.image = name;
        }
        FakeDriveFile doc = *fake->file(made.result.id);
        doc.content = docxOf(theirs);
        ASSERT_FALSE(doc.content.isEmpty());
        fake->addFile(doc);
        QFile::remove(images + QStringLiteral("drive_%1.jpg").arg(n));

        // Here: the picture kept smaller, known as the drive's; the text edited.
        const QString kept = QStringLiteral("img_%1.jpg").arg(n);
        ASSERT_TRUE(writeBytes(images + kept, paddedJpeg(Qt::darkRed, 0, 0)));
        ASSERT_TRUE(PictureOrigin::stamp(images + kept, FunctionText().makeMD5(original)));
        QStringList pictures{kept};
        QString info = "IMAGE|7";
        if (c.added) {
            const QString added = QStringLiteral("added_%1.jpg").arg(n);
            ASSERT_TRUE(writeBytes(images + added, paddedJpeg(Qt::darkGreen, c.added, quint32(100 + n))));
            pictures << added;
            info += "|IMAGE|7";
        }
        ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray(pictures, note, false));
        ASSERT_TRUE(gDBAccess->updateNoteAttachInfo(info, note, false));
        Data_Note edited = *gDBAccess->getNoteWithIdx(note);
        edited.setHtml(0x1);
        ASSERT_TRUE(gDBAccess->updateNoteWithNoteDataAndText(edited, "Photo:\nseen", "Photo:", false));

        if (c.drive == Drive::Unreadable)
            exportsUnreadable();
        const QByteArray before = fake->file(made.result.id)->content;
        const int uploadsBefore = uploadCount();
        auto update = noteUnit(UnitType::UpdateServerNote, note);
        UnitOutcome out;
        run(*update, out);
        fake->clearFaults();
        if (!c.error) {
            EXPECT_FALSE(out.error) << out.error.toString().toStdString();
            EXPECT_EQ(jpegsIn(fake->file(made.result.id)->content).contains(original), c.drive == Drive::Holds)
                << "the drive's own copy where it has it";
            EXPECT_EQ(jpegsIn(fake->file(made.result.id)->content).size(), 1);
            EXPECT_EQ(noteRow(note, a1).beLUpdated(), 0);
            EXPECT_EQ(update->originalsNotice, 0);
        } else {
            EXPECT_EQ(out.error.code, c.error) << out.error.toString().toStdString();
            EXPECT_EQ(out.error.domain, kSdkErrorDomain);
            EXPECT_EQ(uploadCount(), uploadsBefore) << "nothing went up";
            EXPECT_EQ(fake->file(made.result.id)->content, before);
            EXPECT_NE(noteRow(note, a1).beLUpdated(), 0) << "the change stays to be sent";
        }
        EXPECT_FALSE(NoteDocumentLock::isHeld());
    }
}

// ---- Where a picture's "came as" record was made ----------------------------
// Only a picture this very document held when the note last came down waits
// for the document's own copy; any other goes as it is here, and the change
// always reaches the drive. The drive's own copy goes back wherever the
// export holds it; where this document's own cannot be read or is gone, this
// device's copy goes, told once.

namespace {

enum class Origin { ThisDownload, AnotherDocument, NoteServiceFetch, Import, ReceivedNote, None };
enum class Export { Holds, Lacks, Unreadable };
enum class Edit { Text, PictureAdded };

struct OriginRow {
    Origin origin;
    Export exported;
    Edit edit;
};

std::string originRowName(const OriginRow& r)
{
    static const char* const origins[] = {"ThisDownload", "AnotherDocument", "NoteServiceFetch",
                                          "Import",       "ReceivedNote",    "None"};
    static const char* const exports[] = {"ExportHolds", "ExportLacks", "ExportUnreadable"};
    return std::string(origins[int(r.origin)]) + "_" + exports[int(r.exported)]
        + (r.edit == Edit::Text ? "_TextEdited" : "_PictureAdded");
}

} // namespace

TEST_F(NoteUploadTest, TheChangeGoesUpWhereverAPicturesRecordCameFrom)
{
    QList<OriginRow> rows;
    for (Origin o : {Origin::ThisDownload, Origin::AnotherDocument, Origin::NoteServiceFetch, Origin::Import,
                     Origin::ReceivedNote, Origin::None})
        for (Export e : {Export::Holds, Export::Lacks, Export::Unreadable})
            for (Edit d : {Edit::Text, Edit::PictureAdded})
                rows.append({o, e, d});
    const QString images = DataHome::quiloFolder() + "/image/";
    int n = 0;
    int failedRows = 0;
    for (const OriginRow& row : rows) {
        const std::string name = originRowName(row);
        SCOPED_TRACE(name);
        ++n;
        const int failuresBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        fake->clearFaults();
        const QByteArray original = paddedJpeg(Qt::darkRed, 20'000, quint32(500 + n));
        const QString title = QStringLiteral("Origins %1").arg(n);
        // A document of the drive holding the original (as another device put it).
        auto documentWith = [&](const QByteArray& picture, const QString& text) {
            const QString file = QStringLiteral("theirs_%1.jpg").arg(n);
            EXPECT_TRUE(writeBytes(images + file, picture));
            DocxNoteSource theirs;
            theirs.info.setTitle(title);
            theirs.info.setHtml(0x1);
            theirs.text = text;
            theirs.attachinfo = "IMAGE|7";
            theirs.image = file;
            const QByteArray docx = docxOf(theirs);
            QFile::remove(images + file);
            return docx;
        };

        int note = -1;
        QString docId;
        if (row.origin == Origin::ThisDownload || row.origin == Origin::AnotherDocument) {
            // Came down from the drive: kept here smaller, known as the document's copy.
            docId = fake->addFile({{}, title, {}, kDriveDocumentMimeType, false, {}, {}, {driveWork},
                                   documentWith(original, "Photo:\n"), kDocxMimeType, 1});
            auto down = unit(UnitType::CreateLocalNote);
            down->driveFile = metadata(docId);
            down->itsSyncfolderdb = folderRow(work, a1);
            UnitOutcome got;
            run(*down, got);
            ASSERT_FALSE(got.error) << got.error.toString().toStdString();
            note = scalar(QStringLiteral("SELECT MAX(idx) FROM note WHERE folderidx = %1").arg(work)).toInt();
            ASSERT_EQ(noteRow(note, a1).servnoteid(), docId);
            if (row.origin == Origin::AnotherDocument) {
                // Its folder sent anew: the note goes up as a new document
                // of this device's copies, the picture keeping its record.
                sql(QStringLiteral("UPDATE syncnote_google SET servnoteid = '', belocalupdated = 1 "
                                   "WHERE localnoteid = %1 AND useridx = %2")
                        .arg(note)
                        .arg(a1.useridx()));
                auto anew = noteUnit(UnitType::CreateServerNote, note);
                UnitOutcome made;
                run(*anew, made);
                ASSERT_FALSE(made.error) << made.error.toString().toStdString();
                docId = made.result.id;
            }
        } else {
            // Made here: the picture kept smaller than the bytes it came as,
            // and (but for None) recorded so. The note service's picture
            // fetch, its Import and a received note all leave that record: the
            // fetch and the Import stamp the service's bytes, a received
            // note's picture arrives as the sender kept it, record and all.
            note = addNote(work, title, "Photo:\n");
            const QString kept = QStringLiteral("img_%1.jpg").arg(n);
            const QByteArray small = paddedJpeg(Qt::darkRed, 0, 0);
            if (row.origin == Origin::ReceivedNote) {
                const QString sender = images + QStringLiteral("sender_%1.jpg").arg(n);
                ASSERT_TRUE(writeBytes(sender, small));
                ASSERT_TRUE(PictureOrigin::stamp(sender, FunctionText().makeMD5(original)));
                QFile in(sender);
                ASSERT_TRUE(in.open(QIODevice::ReadOnly));
                ASSERT_TRUE(writeBytes(images + kept, in.readAll()));
                in.close();
                QFile::remove(sender);
            } else {
                ASSERT_TRUE(writeBytes(images + kept, small));
                if (row.origin != Origin::None)
                    ASSERT_TRUE(PictureOrigin::stamp(images + kept, FunctionText().makeMD5(original)));
            }
            ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({kept}, note, false));
            ASSERT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|7", note, false));
            Data_Note withPicture = *gDBAccess->getNoteWithIdx(note);
            withPicture.setHtml(0x1);
            ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(withPicture, false));
            auto create = noteUnit(UnitType::CreateServerNote, note);
            UnitOutcome made;
            run(*create, made);
            ASSERT_FALSE(made.error) << made.error.toString().toStdString();
            docId = made.result.id;
        }
        const QStringList pictures = gDBAccess->getNoteAttachImage(note).split('|', Qt::SkipEmptyParts);
        ASSERT_EQ(pictures.size(), 1);
        ASSERT_EQ(PictureOrigin::cameAsFile(images + pictures.at(0)).isEmpty(), row.origin == Origin::None);

        // What the drive's document holds now.
        FakeDriveFile doc = *fake->file(docId);
        if (row.exported == Export::Holds)
            doc.content = documentWith(original, "Photo:\n");
        else if (row.exported == Export::Lacks)
            doc.content = documentWith(paddedJpeg(Qt::darkBlue, 20'000, quint32(900 + n)), "Photo:\n");
        fake->addFile(doc);

        // The change made here.
        QByteArray added;
        if (row.edit == Edit::PictureAdded) {
            added = paddedJpeg(Qt::darkGreen, 3'000, quint32(700 + n));
            const QString addedName = QStringLiteral("added_%1.jpg").arg(n);
            ASSERT_TRUE(writeBytes(images + addedName, added));
            ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray(pictures + QStringList{addedName}, note, false));
            ASSERT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|7|IMAGE|7", note, false));
            Data_Note edited = *gDBAccess->getNoteWithIdx(note);
            edited.setRegdate(edited.regdate().value_or(0) + 10);
            ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(edited, false));
        } else {
            Data_Note edited = *gDBAccess->getNoteWithIdx(note);
            edited.setHtml(0x1);
            ASSERT_TRUE(gDBAccess->updateNoteWithNoteDataAndText(edited, "Photo:\nseen here", "Photo:", false));
        }
        if (row.exported == Export::Unreadable)
            exportsUnreadable();
        auto update = noteUnit(UnitType::UpdateServerNote, note);
        UnitOutcome out;
        run(*update, out);

        // The change is on the drive.
        EXPECT_FALSE(out.error) << out.error.toString().toStdString();
        const QByteArray sent = fake->file(docId)->content;
        const QList<QByteArray> jpegs = jpegsIn(sent);
        if (row.edit == Edit::Text)
            EXPECT_TRUE(FakeConverter::docxText(sent).contains("seen here")) << FakeConverter::docxText(sent).toStdString();
        else
            EXPECT_TRUE(jpegs.contains(added)) << "the picture added here";
        EXPECT_EQ(jpegs.size(), row.edit == Edit::PictureAdded ? 2 : 1);
        EXPECT_EQ(noteRow(note, a1).beLUpdated(), 0) << "nothing left to send";
        // The drive's own copy byte for byte wherever the export held it and
        // the picture is known as it.
        const bool putBack = row.exported == Export::Holds && row.origin != Origin::None;
        EXPECT_EQ(jpegs.contains(original), putBack);
        // Words only where this document's own copy could not be had.
        int told = 0;
        if (row.origin == Origin::ThisDownload && row.exported == Export::Lacks)
            told = UnitLocalError::OriginalsMissing;
        if (row.origin == Origin::ThisDownload && row.exported == Export::Unreadable)
            told = UnitLocalError::OriginalsNotRead;
        EXPECT_EQ(update->originalsNotice, told);

        // Once: the next change goes up the same way, with nothing told.
        Data_Note again = *gDBAccess->getNoteWithIdx(note);
        ASSERT_TRUE(gDBAccess->updateNoteWithNoteDataAndText(again, "Photo:\nseen again", "Photo:", false));
        auto next = noteUnit(UnitType::UpdateServerNote, note);
        UnitOutcome second;
        run(*next, second);
        EXPECT_FALSE(second.error) << second.error.toString().toStdString();
        EXPECT_EQ(next->originalsNotice, 0) << "told once";
        const QByteArray later = fake->file(docId)->content;
        EXPECT_TRUE(FakeConverter::docxText(later).contains("seen again"));
        EXPECT_EQ(jpegsIn(later).contains(original), putBack) << "the drive's own copy stays";
        EXPECT_FALSE(NoteDocumentLock::isHeld());
        fake->clearFaults();
        if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() != failuresBefore)
            ++failedRows;
    }
    if (failedRows)
        std::cout << failedRows << " of " << rows.size() << " rows failed\n";
}
