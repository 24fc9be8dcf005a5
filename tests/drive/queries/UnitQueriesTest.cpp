// The sync's Drive calls against the fake: exact q strings, the download
// rules, the insert and update chains, and a note's document through the
// service's conversion and back.

#include "drive/queries/GoogleUnitQueries.h"

#include "DriveTestSupport.h"
#include "Eventually.h"

#include "platform/core/DataHome.h"
#include "toolkit/text/FunctionText.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Runs the Drive calls of GoogleUnitQueries through a real DriveClient that talks to the fake
// service, so both the answer and the request behind it can be checked. Each call is asynchronous:
// a test hands over the callback from an Answer, waits until done() turns true, and then reads the
// result and the fake's recorded requests. That order matters, because last() means the request
// under test only once the call has finished. The tests share no state, since the fixture is built
// anew for each; within a test, later steps reuse files made by earlier ones.
class UnitQueriesTest : public ::testing::Test, public DriveFixtureBase {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // running fake.
        ASSERT_TRUE(fake->running());
        signIn();
        DriveClientOptions o;
        // A base of 5 ms keeps the waits between repeated requests short.
        o.backoffBaseMs = 5;
        o.timeoutMs = 5000;
        service = std::make_unique<DriveClient>(endpoints(), std::make_shared<SessionAuthorizer>(endpoints().tokenUrl), o);
    }
    // Taken before and after a call, the difference tells how many requests that call sent, zero
    // included.
    int requestCount() const { return int(fake->requests().size()); }

    // Declared in the derived class, so it is destroyed before the base that holds the fake and
    // the sign-in.
    std::unique_ptr<DriveClient> service;
};

// A file that can't be opened gives the same empty bytes as an empty one, so a comparison with
// non-empty bytes fails in both cases.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(UnitQueriesTest, SearchesSendTheirExactStrings)
{
    // Two folders with one title, the second in the trash. A search that ignored the trash state
    // would find two instead of one.
    fake->addFile({{}, "Velvet Quilo", {}, kDriveFolderMimeType, false, {}, {}, {"root"}, {}, {}, 0});
    fake->addFile({{}, "Velvet Quilo", {}, kDriveFolderMimeType, true, {}, {}, {"root"}, {}, {}, 0});

    Answer<QList<DriveFile>> found;
    // The null QString in the parent's place leaves the parent clause out of the search; an empty
    // one would keep it.
    GoogleUnitQueries::retrieveFile(service.get(), "Velvet Quilo", false, kDriveFolderMimeType, QString(), &context, found.take());
    ASSERT_EVENTUALLY(found.done());
    EXPECT_EQ(fake->listQueries().last(),
              "title = 'Velvet Quilo' and trashed=false and mimeType = 'application/vnd.google-apps.folder'");
    // Fatal, because found.result[0] is indexed further down and an empty list would crash there.
    ASSERT_EQ(found.result.size(), 1);

    Answer<QList<DriveFile>> children;
    GoogleUnitQueries::listFilesInApplicationDataFolder(service.get(), "root", &context, children.take());
    ASSERT_EVENTUALLY(children.done());
    EXPECT_EQ(fake->listQueries().last(), "'root' in parents  and trashed=false");
    EXPECT_EQ(children.result.size(), 1);

    Answer<DriveFileList> text;
    // With neither text nor parent the string starts at the trashed clause, with no leading "and".
    GoogleUnitQueries::findFile(service.get(), QString(), false, kDriveDocumentMimeType, QString(), &context, text.take());
    ASSERT_EVENTUALLY(text.done());
    EXPECT_EQ(fake->listQueries().last(), "trashed=false and mimeType = 'application/vnd.google-apps.document'");

    Answer<DriveFileList> folders;
    // The folder listing asks for pages of 100 and the file listing below for pages of 1000. The
    // trashed twin is left out here as well.
    GoogleUnitQueries::loadDriveFolders(service.get(), QString(), &context, folders.take());
    ASSERT_EVENTUALLY(folders.done());
    EXPECT_EQ(fake->requests().last().params.value("maxResults"), "100");
    EXPECT_EQ(folders.result.items.size(), 1);

    Answer<DriveFileList> files;
    // This listing has its own clause order: type first, parent last, and a single blank
    // throughout, unlike the searches above.
    GoogleUnitQueries::loadDriveFiles(service.get(), "root", QString(), kDriveDocumentMimeType, &context, files.take());
    ASSERT_EVENTUALLY(files.done());
    EXPECT_EQ(fake->listQueries().last(), "mimeType = 'application/vnd.google-apps.document' and trashed=false and 'root' in parents");
    EXPECT_EQ(fake->requests().last().params.value("maxResults"), "1000");

    Answer<DriveFile> byId;
    // A fetch by id sends no parameters, so the trash flag passed here is not part of the request.
    GoogleUnitQueries::getFileInApplicationDataFolder(service.get(), found.result[0].id, false, &context, byId.take());
    ASSERT_EVENTUALLY(byId.done());
    EXPECT_TRUE(fake->requests().last().params.isEmpty());
    EXPECT_EQ(byId.result.title, "Velvet Quilo");
    // The trash state is checked on the answer: a live folder is not found in the trash.
    Answer<DriveFile> inTrash;
    GoogleUnitQueries::getFileInApplicationDataFolder(service.get(), found.result[0].id, true, &context, inTrash.take());
    ASSERT_EVENTUALLY(inTrash.done());
    EXPECT_EQ(inTrash.error.httpStatus, 404);
}

TEST_F(UnitQueriesTest, DownloadRules)
{
    const QString stored = fake->addFile({{}, "photo.jpg", {}, "image/jpeg", false, {}, {}, {"root"}, "JPEGDATA", {}, 0});
    Answer<DriveFile> binary;
    // Fetches the metadata to get a downloadUrl that the fake really serves; the export links
    // below reuse it.
    GoogleUnitQueries::printFileMetadata(service.get(), stored, &context, binary.take());
    ASSERT_EVENTUALLY(binary.done());

    // A downloadUrl is fetched as stored, whatever type is asked for.
    QTemporaryDir dir;
    Answer<QString> asStored;
    // Asks for ODT on a JPEG: the bytes come back unconverted, and the request goes to the
    // download path.
    GoogleUnitQueries::downloadFileContent(service.get(), binary.result, kOdtMimeType, dir.filePath("a"), &context, asStored.take());
    ASSERT_EVENTUALLY(asStored.done());
    ASSERT_FALSE(asStored.error) << asStored.error.toString().toStdString();
    EXPECT_EQ(readFile(asStored.result), "JPEGDATA");
    EXPECT_TRUE(fake->requests().last().path.startsWith("/download/"));

    // A native document goes through its export link, which is kept.
    DriveFile native;
    native.id = "doc";
    native.exportLinks.insert(kDocxMimeType, binary.result.downloadUrl);
    native.exportLinks.insert(kOdtMimeType, binary.result.downloadUrl);
    Answer<QString> exported;
    // The file is passed by reference and changed: the link picked from exportLinks is written
    // into downloadUrl, which starts out empty here. A caller therefore needs a DriveFile it may
    // modify.
    GoogleUnitQueries::downloadFileContent(service.get(), native, kOdtMimeType, dir.filePath("b"), &context, exported.take());
    ASSERT_EVENTUALLY(exported.done());
    EXPECT_FALSE(exported.error);
    EXPECT_EQ(native.downloadUrl, binary.result.downloadUrl);

    // Neither: 9999 and no request.
    struct Case {
        const char* name;
        // The second case has a DOCX link while ODT is asked for. A link of another type must not
        // stand in for the missing one, and its address is not contacted.
        QMap<QString, QString> links;
    } cases[] = {{"no links at all", {}}, {"no link for the asked type", {{kDocxMimeType, "http://127.0.0.1:1/x"}}}};
    for (const Case& c : cases) {
        DriveFile none;
        none.id = "none";
        none.exportLinks = c.links;
        // Counted anew for each case, so the comparison covers just this one call.
        const int before = requestCount();
        Answer<QString> a;
        GoogleUnitQueries::downloadFileContent(service.get(), none, kOdtMimeType, dir.filePath("c"), &context, a.take());
        ASSERT_EVENTUALLY(a.done());
        EXPECT_EQ(a.error.domain, kUrlLoadingErrorDomain) << c.name;
        EXPECT_EQ(a.error.code, kNoDownloadUrlCode) << c.name;
        EXPECT_EQ(requestCount(), before) << c.name;
    }
}

TEST_F(UnitQueriesTest, InsertAndUpdateChains)
{
    const QDateTime now(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    // The fake's clock is fixed, so a file that gets no time of its own carries exactly this
    // value.
    fake->setNow(now);
    // The folder was made an hour before it goes up: the file carries that
    // time, set by an update after the insert (which takes none).
    const QDateTime made = now.addSecs(-3600).addMSecs(250);
    Answer<DriveFile> folder;
    // The time goes over as seconds with a fraction. The folder was made at 07:00:00.250, and the
    // equality checks below show that the quarter second survives the trip. In the title, the
    // blank after \x01 also ends the hex escape; without it the "f" of "folder" would be read as
    // one more hex digit.
    GoogleUnitQueries::insertFile(service.get(), true, QString(), "Work\x01 folder", "desc", QStringLiteral(""),
                                  kDriveFolderMimeType, made.toMSecsSinceEpoch() / 1000.0, &context, folder.take());
    ASSERT_EVENTUALLY(folder.done());
    ASSERT_FALSE(folder.error) << folder.error.toString().toStdString();
    EXPECT_EQ(folder.result.title, "Work folder");       // control characters dropped
    EXPECT_EQ(folder.result.parents, QStringList{"root"}); // an empty parent id sets no parent
    EXPECT_EQ(folder.result.modifiedDate, made);
    EXPECT_EQ(fake->file(folder.result.id)->modifiedDate, made);
    EXPECT_EQ(fake->file(folder.result.id)->title, "Work folder");
    // The last request is the update, so the call completes after the dating and not already after
    // the insert.
    EXPECT_EQ(fake->requests().last().method, "PUT");
    EXPECT_EQ(fake->requests().last().path, "/drive/v2/files/" + folder.result.id);
    // Drive takes the modified date from the request body only when this parameter is true.
    EXPECT_EQ(fake->requests().last().params.value("setModifiedDate"), "true");

    // Without a time the service's stays, and nothing follows the insert.
    const int before = requestCount();
    Answer<DriveFile> plain;
    // A time of 0 stands for no time given, which is why a single request is expected.
    GoogleUnitQueries::insertFile(service.get(), true, QString(), "Plain", QString(), QStringLiteral(""),
                                  kDriveFolderMimeType, 0, &context, plain.take());
    ASSERT_EVENTUALLY(plain.done());
    ASSERT_FALSE(plain.error);
    EXPECT_EQ(plain.result.modifiedDate, now);
    EXPECT_EQ(requestCount(), before + 1);

    // A failed dating still completes with the inserted folder and no error.
    fake->addFault({"PUT", "/drive/v2/files/", 1, 1, 404, "notFound", false});
    Answer<DriveFile> undated;
    GoogleUnitQueries::insertFile(service.get(), true, QString(), "Undated", QString(), QStringLiteral(""),
                                  kDriveFolderMimeType, made.toMSecsSinceEpoch() / 1000.0, &context, undated.take());
    ASSERT_EVENTUALLY(undated.done());
    EXPECT_FALSE(undated.error) << undated.error.toString().toStdString();
    EXPECT_EQ(undated.result.title, "Undated");
    EXPECT_EQ(undated.result.modifiedDate, now);
    // The update below is a PUT on the same path, so the fault has to be gone before it.
    fake->clearFaults();

    // An update carries the time in the same request, earlier than the
    // file's present one included; nothing follows it.
    const QDateTime renamedAt = made.addSecs(-60);
    Answer<DriveFile> renamed;
    GoogleUnitQueries::updateFile(service.get(), true, QString(), folder.result.id, QString(), "Play\nsecond line", "d2",
                                  kDriveFolderMimeType, false, renamedAt.toMSecsSinceEpoch() / 1000.0, &context,
                                  renamed.take());
    ASSERT_EVENTUALLY(renamed.done());
    EXPECT_FALSE(renamed.error) << renamed.error.toString().toStdString();
    EXPECT_EQ(renamed.result.title, "Play");              // a folder keeps the first line
    EXPECT_EQ(renamed.result.modifiedDate, renamedAt);
    const FakeDriveRequest last = fake->requests().last();
    EXPECT_EQ(last.method, "PUT");
    EXPECT_EQ(last.params.value("newRevision"), "false");
    EXPECT_EQ(last.params.value("setModifiedDate"), "true");

    const QString trashed = fake->addFile({{}, "old", {}, kDriveDocumentMimeType, true, {}, {}, {"root"}, {}, {}, 0});
    Answer<DriveFile> refused;
    // The upload path names no file, yet the error reported is the one for a trashed file: the
    // trash state decides before the content matters.
    GoogleUnitQueries::updateFile(service.get(), false, "/nonexistent", trashed, QString(), "t", "d", kDocxMimeType, true,
                                  0, &context, refused.take());
    ASSERT_EVENTUALLY(refused.done());
    EXPECT_EQ(refused.error.domain, kSdkErrorDomain);
    EXPECT_EQ(refused.error.code, kDriveFileTrashedCode);

    Answer<DriveFile> settings;
    // Here the content is handed over as bytes instead of a path, and the parent is the folder
    // inserted above.
    GoogleUnitQueries::insertFileInApplicationDataFolder(service.get(), "Settings", folder.result.id, "", "text/plain",
                                                         "<xml/>", &context, settings.take());
    ASSERT_EVENTUALLY(settings.done());
    ASSERT_FALSE(settings.error);
    Answer<DriveFile> settings2;
    // The update names no parent. The check on parents below makes sure that new content doesn't
    // move the file out of its folder.
    GoogleUnitQueries::updateFileInApplicationDataFolder(service.get(), settings.result.id, "Settings", "", "text/plain",
                                                         "<xml v='2'/>", &context, settings2.take());
    ASSERT_EVENTUALLY(settings2.done());
    ASSERT_FALSE(settings2.error);
    EXPECT_EQ(fake->file(settings.result.id)->content, "<xml v='2'/>");
    EXPECT_EQ(fake->file(settings.result.id)->parents, QStringList{folder.result.id});

    Answer<bool> deleted;
    GoogleUnitQueries::deleteFile(service.get(), settings.result.id, &context, deleted.take());
    ASSERT_EVENTUALLY(deleted.done());
    EXPECT_TRUE(deleted.result);
    EXPECT_FALSE(fake->file(settings.result.id));
}

TEST_F(UnitQueriesTest, ANoteDocumentComesBackThroughItsExportWithTextAndPictures)
{
    // The note: text with blanks and a tab, a photo on its own line.
    const QString quilo = DataHome::quiloFolder();
    // note.image holds a bare file name, so the photo has to lie in the image folder under the
    // program's home.
    ASSERT_TRUE(QDir().mkpath(quilo + "/image"));
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    ASSERT_TRUE(photo.save(quilo + "/image/photo_1.jpg", "JPG"));
    // JPEG coding loses detail, so the saved bytes are kept for comparison instead of the pixels.
    // Equal bytes at the end mean that the picture was not coded again on the way.
    const QByteArray photoBytes = readFile(quilo + "/image/photo_1.jpg");

    DocxNoteSource note;
    note.info.setHtml(0x1);
    // The double blank, the tab and the empty line are the parts a conversion easily collapses.
    note.text = "Shopping list\n\nmilk  and\thoney\nbread";
    // The number is the picture's position in the text. "Shopping list" and its line break make 14
    // characters, so this is "IMAGE|14", the start of the empty second line.
    note.attachinfo = QStringLiteral("IMAGE|%1").arg(QStringLiteral("Shopping list\n").size());
    note.image = "photo_1.jpg";
    FunctionText text;
    ZipWriter zip;
    const QString docx = text.makeDocxByNote(note, zip);
    ASSERT_FALSE(docx.isEmpty());

    Answer<DriveFile> inserted;
    // The time of 0 means no update follows, so last() below is still the insert and its convert
    // parameter can be read there. The file goes up as DOCX and comes back as a native document.
    GoogleUnitQueries::insertFile(service.get(), false, docx, "Shopping list", "note", QString(), kDocxMimeType, 0,
                                  &context, inserted.take());
    ASSERT_EVENTUALLY(inserted.done());
    ASSERT_FALSE(inserted.error) << inserted.error.toString().toStdString();
    EXPECT_EQ(inserted.result.mimeType, kDriveDocumentMimeType);
    // A converted document has no downloadUrl, so the download below has to take the export link.
    EXPECT_TRUE(inserted.result.downloadUrl.isEmpty());
    EXPECT_EQ(fake->requests().last().params.value("convert"), "true");

    QTemporaryDir dir;
    // A modifiable copy, since the download writes the chosen link into the file it is given.
    DriveFile file = inserted.result;
    Answer<QString> odt;
    GoogleUnitQueries::downloadFileContent(service.get(), file, kOdtMimeType, dir.filePath("note.odt"), &context, odt.take());
    ASSERT_EVENTUALLY(odt.done());
    ASSERT_FALSE(odt.error) << odt.error.toString().toStdString();

    const QString content = text.readOdtContentXml(odt.result);
    ASSERT_FALSE(content.isEmpty());
    const OdtReadResult back = text.getPlainTextFromODTforGoogleDocs(content);
    ASSERT_TRUE(back.ok);
    // Compared as std::string so that a mismatch prints readable text.
    EXPECT_EQ(back.text.toStdString(), note.text.toStdString());
    EXPECT_EQ(back.attachInfo, note.attachinfo);
    ASSERT_EQ(back.paths, QStringList{"Pictures/photo_1.jpg"});
    ZipReader reader;
    ASSERT_TRUE(reader.open(odt.result));
    QByteArray picture;
    ASSERT_TRUE(reader.readEntry("Pictures/photo_1.jpg", &picture));
    EXPECT_EQ(picture, photoBytes);

    // The document is found by its text.
    Answer<DriveFileList> found;
    // The search word stands after the tab in the note, so it is found as a word of its own in the
    // converted text.
    GoogleUnitQueries::findFile(service.get(), "honey", false, kDriveDocumentMimeType, QString(), &context, found.take());
    ASSERT_EVENTUALLY(found.done());
    ASSERT_EQ(found.result.items.size(), 1);
}
