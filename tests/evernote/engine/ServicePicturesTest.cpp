// Pictures another device put on the service stay as that device sent them
// when this device changes the note: a picture kept here smaller than it came
// goes back as the service's own resource, and only a picture added, removed
// or redrawn here changes the service's. Device A is this device; the other
// device writes to the fake account directly, as a web client does.
#include "TwoStores.h"

#include "evernote/bodies/NoteUploadBuilder.h"

#include "platform/core/DataHome.h"
#include "store/DBAccess.h"
#include "toolkit/text/FunctionText.h"
#include "toolkit/text/PictureMarks.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Draws a white outline on the colour and encodes the image in the given format. At 1200 by 1000
// the ellipse is 600 by 500, starting at 150, 125. The painter is ended before the image is saved,
// so the drawing is finished by then.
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

// Names a picture in the media elements and gives the hashes the test expects; both need the same
// lower-case hex.
std::string md5(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
}

// Gives empty bytes when the file can't be opened.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held, which the redrawn case relies on: the drawing keeps its name and
// gets new bytes.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The change made here before the first run. With Nothing there is no edit at all until that run
// is over.
enum class Here { Nothing, TextEdited, PictureAdded, PictureRemoved, DrawingRedrawn };

struct Case {
    const char* name;
    Here here;
};

class ServicePicturesTest : public TwoStores, public ::testing::WithParamInterface<Case> {
public:
    // Syncs the folder first so that its notebook is there for addServiceNote, then syncs again to
    // bring the note down. The clock moves on a minute after each run, so a later edit has a later
    // time than the sync.
    void SetUp() override
    {
        TwoStores::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        use(A);
        ASSERT_GT(makeFolder("Work"), 0);
        SYNC_OK(A);
        advance(60);
        // Wider than pictures are kept here; a PNG, kept as a JPEG; a drawing.
        large = picture(1200, 1000, QColor(200, 40, 40), "JPEG");
        small = picture(200, 200, QColor(40, 200, 40), "PNG");
        // The marker in the Exif comment sets the drawing apart from a photo: the test expects
        // this JPEG in the note's list of drawings and not among its photos.
        drawing = FunctionText().setExifUserCommentWithImageData(picture(120, 90, QColor(40, 40, 200), "JPEG"),
                                                                  drawingExifMarker());
        ASSERT_FALSE(drawing.isEmpty());
        addServiceNote();
        SYNC_OK(A);
        advance(60);
        idx = note("Pics");
        ASSERT_GT(idx, 0);
    }

    // The order of the elements is relied on later: the test takes the first photo to be the large
    // one and the second to be the small one.
    void addServiceNote()
    {
        auto notebook = serviceNotebook("[Quilo] Work");
        ASSERT_TRUE(notebook);
        auto resource = [](const QByteArray& bytes, const char* mime) {
            edam::Resource r;
            r.data.__set_body(bytes.toStdString());
            r.__isset.data = true;
            r.__set_mime(mime);
            return r;
        };
        auto media = [](const QByteArray& bytes, const char* mime) {
            return "<div><en-media type=\"" + std::string(mime) + "\" hash=\"" + md5(bytes) + "\"/></div>";
        };
        edam::Note n;
        n.__set_title("Pics");
        n.__set_notebookGuid(notebook->guid);
        n.__set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note><div>pictures</div>"
                        + media(large, "image/jpeg") + media(small, "image/png") + media(drawing, "image/jpeg")
                        + "</en-note>");
        n.__set_resources({resource(large, "image/jpeg"), resource(small, "image/png"), resource(drawing, "image/jpeg")});
        // Taken once serviceNotebook is done with the same mutex; calling it under this lock would
        // block the thread on itself.
        std::lock_guard<std::mutex> lock(service.account().mutex());
        service.account().createNote(n);
    }

    // The service's pictures of the note, and the hashes its media elements
    // name, both sorted.
    std::vector<QByteArray> servicePictures()
    {
        // The bytes are copied out under the lock, so the caller can compare them after it is
        // released.
        std::lock_guard<std::mutex> lock(service.account().mutex());
        std::vector<QByteArray> out;
        for (const auto& [guid, n] : service.account().notes())
            if (n.title == "Pics")
                for (const edam::Resource& r : n.resources)
                    out.push_back(QByteArray::fromStdString(r.data.body));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Takes no lock of its own, because serviceNote does. A missing note gives an empty list,
    // which can't pass for a match: at least two pictures are expected in each case.
    std::vector<std::string> namedHashes()
    {
        auto n = serviceNote("Pics");
        std::vector<std::string> out;
        if (!n)
            return out;
        QString content = QString::fromStdString(n->content);
        // Works on a local string, so the service's content is left as it is.
        for (const QString& h : takeOutElements(content, QLatin1String("<en-media"), QLatin1String("hash")))
            out.push_back(h.toStdString());
        std::sort(out.begin(), out.end());
        return out;
    }

    QString imagePath(const QString& name) { return DataHome::quiloFolder() + "/image/" + name; }
    QString drawPath(const QString& name) { return DataHome::quiloFolder() + "/draw/" + name; }

    int idx = -1;
    QByteArray large, small, drawing;
};

// Works out the bytes the service should hold after the chosen change, then compares the pictures
// and the hashes named in the markup after the first run and again after two more.
TEST_P(ServicePicturesTest, ServiceKeepsWhatWasNotChangedHere)
{
    const QStringList photos = gDBAccess->getNoteAttachImage(idx).split('|', Qt::SkipEmptyParts);
    const QStringList drawings = gDBAccess->getNoteAttachDraw(idx).split('|', Qt::SkipEmptyParts);
    ASSERT_EQ(photos.size(), 2);
    ASSERT_EQ(drawings.size(), 1);
    // The large picture is kept here smaller than it came; the PNG as a JPEG.
    ASSERT_EQ(QImage(imagePath(photos.at(0))).width(), 960);
    // The kept file has other bytes than the service's, so sending it back in place of the
    // resource would show in the comparison below.
    ASSERT_NE(readFile(imagePath(photos.at(1))), small);

    // Starts as the three pictures exactly as the other device sent them; the cases below add,
    // drop or swap a single one.
    std::vector<QByteArray> expected = {large, small, drawing};
    const QString body = text(idx);
    switch (GetParam().here) {
    case Here::Nothing:
        break;
    case Here::TextEdited:
        edit(idx, body + " and a few words");
        break;
    case Here::PictureAdded: {
        const QByteArray added = picture(64, 48, QColor(120, 120, 0), "JPEG");
        ASSERT_TRUE(writeFile(imagePath("img_added.jpg"), added));
        ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray(photos + QStringList{"img_added.jpg"}, idx, false));
        ASSERT_TRUE(gDBAccess->updateNoteAttachInfo(
            gDBAccess->getNoteAttachInfo(idx) + QStringLiteral("|IMAGE|%1").arg(body.size()), idx, false));
        // The text is unchanged; the call is there to stamp the note with the present time, which
        // the direct writes above are not given.
        edit(idx, body);
        expected.push_back(added);
        break;
    }
    case Here::PictureRemoved: {
        // The small picture, the second photo and the second media element.
        QStringList info = gDBAccess->getNoteAttachInfo(idx).split('|');
        // Two photos and a drawing make three pairs, six entries. Dropping entries 2 and 3 takes
        // out the small picture's pair and leaves those of the large one and the drawing.
        ASSERT_EQ(info.size(), 6);
        ASSERT_EQ(info.at(2), "IMAGE");
        info.remove(2, 2);
        ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({photos.at(0)}, idx, false));
        ASSERT_TRUE(gDBAccess->updateNoteAttachInfo(info.join('|'), idx, false));
        QFile::remove(imagePath(photos.at(1)));
        edit(idx, body);
        // The element is sure to be found, as small was put into the list above and nothing has
        // been taken out yet.
        expected.erase(std::find(expected.begin(), expected.end(), small));
        break;
    }
    case Here::DrawingRedrawn: {
        // Saved over the same file, as the drawing screen does.
        ASSERT_TRUE(writeFile(drawPath(drawings.at(0)), picture(120, 90, QColor(0, 160, 160), "JPEG")));
        edit(idx, body);
        expected.erase(std::find(expected.begin(), expected.end(), drawing));
        // Read after the new file is written, through the upload code's own function and with the
        // marker: the file was saved here without one, so its plain bytes are not what is
        // compared.
        expected.push_back(NoteUpload::pictureBytes(drawPath(drawings.at(0)), drawingExifMarker()));
        break;
    }
    }
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> expectedHashes;
    for (const QByteArray& b : expected)
        expectedHashes.push_back(md5(b));
    // Sorted separately, since pictures in byte order do not give hashes in order.
    std::sort(expectedHashes.begin(), expectedHashes.end());

    // This run sends the change; the next ones, with another edit between,
    // keep what the service then has.
    SYNC_OK(A);
    // Compared inside EXPECT_TRUE, so a failure prints the short message and not the bytes of
    // whole pictures.
    EXPECT_TRUE(servicePictures() == expected) << "after the first run";
    EXPECT_EQ(namedHashes(), expectedHashes);
    advance(60);
    // An edit of the text alone, so the expected pictures stay the same; the last run follows with
    // no change made here.
    edit(idx, text(idx) + " again");
    SYNC_OK(A);
    advance(60);
    SYNC_OK(A);
    EXPECT_TRUE(servicePictures() == expected) << "after more runs";
    EXPECT_EQ(namedHashes(), expectedHashes);
    // Counts photos without the drawing: two came, an added one makes three, a removed one leaves
    // one.
    EXPECT_EQ(gDBAccess->getNoteAttachImage(idx).split('|', Qt::SkipEmptyParts).size(),
              GetParam().here == Here::PictureAdded ? 3 : GetParam().here == Here::PictureRemoved ? 1 : 2);
}

const Case kCases[] = {
    {"NothingHere", Here::Nothing},
    {"TextEdited", Here::TextEdited},
    {"PictureAdded", Here::PictureAdded},
    {"PictureRemoved", Here::PictureRemoved},
    {"DrawingRedrawn", Here::DrawingRedrawn},
};

// Names each test after its row, so a row's name must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Here, ServicePicturesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
