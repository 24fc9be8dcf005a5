// Pictures another device put into a note's document stay as that device
// put them when this device changes the note: a picture kept here smaller
// than the document holds it goes back as the document's own copy, and only a
// picture added, removed or redrawn here changes the document's.

#include "TwoDevicesFixture.h"

#include "platform/core/DataHome.h"
#include "store/DBAccess.h"
#include "toolkit/text/FunctionText.h"
#include "toolkit/text/PictureMarks.h"
#include "toolkit/text/ZipArchive.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

QByteArray picture(int width, int height, const QColor& colour, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::white);
    p.drawEllipse(QRect(width / 8, height / 8, width / 2, height / 2));
    p.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A word-processing package as another program writes it: a line of text,
// then each picture in a paragraph of its own, the drawing followed by its
// marker line.
QByteArray otherDevicesDocument(const QList<QPair<QString, QByteArray>>& pictures, const QString& drawingName)
{
    QString body = QStringLiteral("<w:p><w:r><w:t>pictures</w:t></w:r></w:p>");
    QString rels;
    int n = 0;
    for (const auto& [name, bytes] : pictures) {
        ++n;
        body += QStringLiteral("<w:p><w:r><w:drawing><a:graphic><a:graphicData><a:blip r:embed=\"rId%1\"/>"
                               "</a:graphicData></a:graphic></w:drawing></w:r></w:p>")
                    .arg(n);
        if (name == drawingName)
            body += QStringLiteral("<w:p><w:r><w:t>Quilo|DRAW</w:t></w:r></w:p>");
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                               "relationships/image\" Target=\"media/%2\"/>")
                    .arg(n)
                    .arg(name);
    }
    const QString document = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
        " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>%1</w:body></w:document>")
                                 .arg(body);
    const QString relations = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">%1</Relationships>")
                                  .arg(rels);
    ZipWriter zip;
    bool ok = zip.createInMemory() && zip.addData(document.toUtf8(), QStringLiteral("word/document.xml"))
        && zip.addData(relations.toUtf8(), QStringLiteral("word/_rels/document.xml.rels"));
    for (const auto& [name, bytes] : pictures)
        ok = ok && zip.addData(bytes, QStringLiteral("word/media/") + name);
    ok = zip.close() && ok;
    return ok ? zip.takeData() : QByteArray();
}

// The pictures a package holds, sorted.
std::vector<QByteArray> picturesIn(const QByteArray& docx)
{
    std::vector<QByteArray> out;
    ZipReader zip;
    if (!zip.openData(docx))
        return out;
    for (const QString& name : zip.entryNames()) {
        if (!name.endsWith(QLatin1String(".jpg")) && !name.endsWith(QLatin1String(".png")))
            continue;
        QByteArray bytes;
        if (zip.readEntry(name, &bytes))
            out.push_back(bytes);
    }
    std::sort(out.begin(), out.end());
    return out;
}

enum class Here { Nothing, TextEdited, PictureAdded, PictureRemoved, DrawingRedrawn };

struct Case {
    const char* name;
    Here here;
};

class DriveServicePicturesTest : public TwoDevicesTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        TwoDevicesTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(PeerNotes::addFolder(QStringLiteral("Work")));
        ASSERT_TRUE(PeerNotes::addNote(QStringLiteral("Work"), QStringLiteral("Pics"), QStringLiteral("pictures")));
        ASSERT_EQ(here(), SyncResult::Done);

        // Wider than pictures are kept here; a PNG; a drawing.
        large = picture(1200, 1000, QColor(200, 40, 40), "JPEG");
        small = picture(200, 200, QColor(40, 200, 40), "PNG");
        drawing = FunctionText().setExifUserCommentWithImageData(picture(120, 90, QColor(40, 40, 200), "JPEG"),
                                                                  drawingExifMarker());
        ASSERT_FALSE(drawing.isEmpty());
        for (const FakeDriveFile& f : fake->files())
            if (f.mimeType == kDriveDocumentMimeType && f.title == QLatin1String("Pics"))
                doc = f;
        ASSERT_TRUE(doc);
        nextMinute();
        doc->content = otherDevicesDocument({{QStringLiteral("large.jpg"), large},
                                             {QStringLiteral("small.png"), small},
                                             {QStringLiteral("drawing.jpg"), drawing}},
                                            QStringLiteral("drawing.jpg"));
        ASSERT_FALSE(doc->content.isEmpty());
        doc->modifiedDate = QDateTime::fromMSecsSinceEpoch(qint64(Clock::now() * 1000), Qt::UTC);
        fake->addFile(*doc);
        ASSERT_EQ(here(), SyncResult::Done);
        idx = PeerNotes::noteIdx(QStringLiteral("Pics"));
        ASSERT_GT(idx, 0);
    }

    std::vector<QByteArray> documentPictures() const
    {
        const std::optional<FakeDriveFile> now = fake->file(doc->id);
        return now ? picturesIn(now->content) : std::vector<QByteArray>();
    }
    // Written here as the editor writes it: the note's time moves on.
    void touch()
    {
        std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(idx);
        ASSERT_TRUE(n);
        n->setRegdate(Clock::now());
        ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*n, false));
    }
    QString imagePath(const QString& name) const { return DataHome::quiloFolder() + "/image/" + name; }
    QString drawPath(const QString& name) const { return DataHome::quiloFolder() + "/draw/" + name; }

    std::optional<FakeDriveFile> doc;
    int idx = -1;
    QByteArray large, small, drawing;
};

TEST_P(DriveServicePicturesTest, DocumentKeepsWhatWasNotChangedHere)
{
    const QStringList photos = gDBAccess->getNoteAttachImage(idx).split('|', Qt::SkipEmptyParts);
    const QStringList drawings = gDBAccess->getNoteAttachDraw(idx).split('|', Qt::SkipEmptyParts);
    ASSERT_EQ(photos.size(), 2) << gDBAccess->getNoteAttachInfo(idx).toStdString();
    ASSERT_EQ(drawings.size(), 1);
    // The large picture is kept here smaller than it came.
    ASSERT_EQ(QImage(imagePath(photos.at(0))).width(), 960);

    std::vector<QByteArray> expected = {large, small, drawing};
    bool redrawn = false;
    nextMinute();
    switch (GetParam().here) {
    case Here::Nothing:
        break;
    case Here::TextEdited:
        ASSERT_TRUE(PeerNotes::editNote(QStringLiteral("Pics"),
                                        gDBAccess->getNoteTextByIdx(idx) + QStringLiteral(" and a few words")));
        break;
    case Here::PictureAdded: {
        const QByteArray added = picture(64, 48, QColor(120, 120, 0), "JPEG");
        ASSERT_TRUE(writeFile(imagePath("img_added.jpg"), added));
        ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray(photos + QStringList{"img_added.jpg"}, idx, false));
        ASSERT_TRUE(gDBAccess->updateNoteAttachInfo(
            gDBAccess->getNoteAttachInfo(idx)
                + QStringLiteral("|IMAGE|%1").arg(gDBAccess->getNoteTextByIdx(idx).size()),
            idx, false));
        touch();
        expected.push_back(added);
        break;
    }
    case Here::PictureRemoved: {
        // The small picture: the second photo and its attachinfo pair.
        QStringList info = gDBAccess->getNoteAttachInfo(idx).split('|');
        ASSERT_EQ(info.size(), 6);
        ASSERT_EQ(info.at(2), "IMAGE");
        info.remove(2, 2);
        ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({photos.at(0)}, idx, false));
        ASSERT_TRUE(gDBAccess->updateNoteAttachInfo(info.join('|'), idx, false));
        QFile::remove(imagePath(photos.at(1)));
        touch();
        expected.erase(std::find(expected.begin(), expected.end(), small));
        break;
    }
    case Here::DrawingRedrawn:
        // Saved over the same file, as the drawing screen does.
        ASSERT_TRUE(writeFile(drawPath(drawings.at(0)), picture(120, 90, QColor(0, 160, 160), "JPEG")));
        touch();
        expected.erase(std::find(expected.begin(), expected.end(), drawing));
        redrawn = true;
        break;
    }

    // This run sends the change; the next ones, with another edit between,
    // keep what the document then holds.
    ASSERT_EQ(here(), SyncResult::Done);
    if (redrawn)   // it goes up as the file is, with its marker written in
        expected.push_back(readFile(drawPath(drawings.at(0))));
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(documentPictures() == expected) << "after the first run";
    nextMinute();
    ASSERT_TRUE(PeerNotes::editNote(QStringLiteral("Pics"), gDBAccess->getNoteTextByIdx(idx) + QStringLiteral(" again")));
    ASSERT_EQ(here(), SyncResult::Done);
    ASSERT_EQ(here(), SyncResult::Done);
    EXPECT_TRUE(documentPictures() == expected) << "after more runs";
}

const Case kCases[] = {
    {"NothingHere", Here::Nothing},
    {"TextEdited", Here::TextEdited},
    {"PictureAdded", Here::PictureAdded},
    {"PictureRemoved", Here::PictureRemoved},
    {"DrawingRedrawn", Here::DrawingRedrawn},
};

INSTANTIATE_TEST_SUITE_P(Here, DriveServicePicturesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
