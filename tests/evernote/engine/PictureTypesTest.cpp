// Each media element of a note sent to the service names the type of its own
// resource, as the service's markup requires: another device's PNG or GIF,
// kept here as a JPEG and going back as the service's resource, is named as
// the PNG or GIF it is there. Device A is this device; the other device
// writes to the fake account directly, as a web client does.
#include "TwoStores.h"

#include "platform/core/DataHome.h"
#include "store/DBAccess.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// The format both pictures of the service's note are made in; the case's name starts with it.
enum class Kind { Jpeg, Png, Gif };
// What this device changes before the first checked run. The note's text is edited in each of the
// three cases, since the edit follows the switch.
enum class Here { TextEdited, PictureAdded, PictureRemoved };

struct Case {
    const char* name;
    Kind kind;
    Here here;
};

// Gives the mime for both the resource and its media element, so the note starts out with the two
// in agreement. The return after the switch is reached only by a value outside the enumeration.
const char* mimeOf(Kind kind)
{
    switch (kind) {
    case Kind::Jpeg: return "image/jpeg";
    case Kind::Png: return "image/png";
    case Kind::Gif: return "image/gif";
    }
    return "";
}

// A one-pixel GIF of the colour (Qt reads GIF but does not write it).
QByteArray gif(unsigned char red, unsigned char green, unsigned char blue)
{
    // The length is given because the bytes hold zeros: read as a plain C string, the array would
    // be cut at the first of them. Six letters and seven bytes make 13; the appends below give
    // theirs for the same reason.
    QByteArray out("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
    out.append(char(red)).append(char(green)).append(char(blue));
    out.append("\x00\x00\x00", 3);
    out.append(",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 16);
    return out;
}

// Encodes a plain picture in memory. The colour is what makes two pictures of one kind differ in
// bytes, and so in hash; SetUp checks that they do.
QByteArray picture(Kind kind, const QColor& colour)
{
    if (kind == Kind::Gif)
        return gif(uchar(colour.red()), uchar(colour.green()), uchar(colour.blue()));
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, kind == Kind::Png ? "PNG" : "JPEG");
    return out;
}

// Lower-case hex, the form written into a media element's hash attribute and used as the key when
// the elements are checked.
std::string md5(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
}

// Makes the missing folders first, since opening a file does not create them. True means the file
// opened and took the full number of bytes; it is closed on return.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

class PictureTypesTest : public TwoStores, public ::testing::WithParamInterface<Case> {
public:
    // The order matters. The first run puts the folder "Work" on the service, so that
    // addServiceNote finds its notebook; the second brings the note down, and only then can its
    // local idx be looked up.
    void SetUp() override
    {
        TwoStores::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone, so the failure
        // has to be looked for here before going on.
        ASSERT_FALSE(HasFatalFailure());
        use(A);
        ASSERT_GT(makeFolder("Work"), 0);
        SYNC_OK(A);
        advance(60);
        first = picture(GetParam().kind, QColor(200, 40, 40));
        second = picture(GetParam().kind, QColor(40, 200, 40));
        ASSERT_FALSE(first.isEmpty());
        ASSERT_FALSE(second.isEmpty());
        ASSERT_NE(first, second);
        addServiceNote();
        SYNC_OK(A);
        advance(60);
        idx = note("Pics");
        ASSERT_GT(idx, 0);
    }

    // Writes the note straight into the fake account. If the notebook is missing the ASSERT leaves
    // this function only; SetUp then stops at the idx, as note() gives -1 for a title it does not
    // find.
    void addServiceNote()
    {
        auto notebook = serviceNotebook("[Quilo] Work");
        ASSERT_TRUE(notebook);
        const std::string mime = mimeOf(GetParam().kind);
        auto resource = [&mime](const QByteArray& bytes) {
            edam::Resource r;
            r.data.__set_body(bytes.toStdString());
            r.__isset.data = true;
            r.__set_mime(mime);
            return r;
        };
        auto media = [&mime](const QByteArray& bytes) {
            return "<div><en-media type=\"" + mime + "\" hash=\"" + md5(bytes) + "\"/></div>";
        };
        edam::Note n;
        n.__set_title("Pics");
        n.__set_notebookGuid(notebook->guid);
        n.__set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note><div>pictures</div>" + media(first)
                        + media(second) + "</en-note>");
        n.__set_resources({resource(first), resource(second)});
        // Locked after serviceNotebook has returned, because that call locks the same mutex and a
        // std::mutex must not be locked twice by one thread.
        std::lock_guard<std::mutex> lock(service.account().mutex());
        service.account().createNote(n);
    }

    // The service's copy: each media element's type against the mime of the
    // resource its hash names; the mimes of the resources, sorted.
    void expectTypesMatch(const std::vector<std::string>& expectedMimes, const char* when)
    {
        SCOPED_TRACE(when);
        // Held to the end of the function, as n points at the account's stored note and not at a
        // copy. For the same reason serviceNote, which locks too, can't be called in here.
        std::lock_guard<std::mutex> lock(service.account().mutex());
        const edam::Note* n = nullptr;
        for (const auto& [guid, stored] : service.account().notes())
            if (stored.title == "Pics")
                n = &stored;
        ASSERT_TRUE(n);
        // Maps a resource's hash to its mime. The stored hash is raw bytes, so it is turned into
        // hex to compare with the attribute in the markup.
        std::map<std::string, std::string> mimeByHash;
        std::vector<std::string> mimes;
        for (const edam::Resource& r : n->resources) {
            mimeByHash[QByteArray::fromStdString(r.data.bodyHash).toHex().toStdString()] = r.mime;
            mimes.push_back(r.mime);
        }
        // Sorted so that the order of the resources does not matter. For Png_PictureAdded both
        // sides are image/jpeg, image/png, image/png.
        std::sort(mimes.begin(), mimes.end());
        EXPECT_EQ(mimes, expectedMimes);
        // Counted because the loop checks just the elements it meets: content without them, or XML
        // that breaks off with an error, would otherwise pass.
        int elements = 0;
        QXmlStreamReader xml(QByteArray::fromStdString(n->content));
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != QLatin1String("en-media"))
                continue;
            ++elements;
            const std::string hash = xml.attributes().value(QLatin1String("hash")).toString().toLower().toStdString();
            const std::string type = xml.attributes().value(QLatin1String("type")).toString().toStdString();
            // Checked before the lookup below, since operator[] on a map would add an empty mime
            // for an unknown hash.
            ASSERT_TRUE(mimeByHash.count(hash)) << hash;
            EXPECT_EQ(type, mimeByHash[hash]) << hash;
        }
        EXPECT_EQ(elements, int(n->resources.size()));
    }

    QString imagePath(const QString& name) { return DataHome::quiloFolder() + "/image/" + name; }

    int idx = -1;
    QByteArray first, second;
};

// Changes the note here, sends it, and checks types and mimes on the service; then edits the text
// once more and checks again against the same expected mimes.
TEST_P(PictureTypesTest, EachMediaElementNamesItsResourcesType)
{
    const QStringList photos = gDBAccess->getNoteAttachImage(idx).split('|', Qt::SkipEmptyParts);
    ASSERT_EQ(photos.size(), 2);
    const std::string mime = mimeOf(GetParam().kind);
    std::vector<std::string> expected = {mime, mime};
    // Read before the change, so its length is the position at the end of the text as it came.
    const QString body = text(idx);
    switch (GetParam().here) {
    case Here::TextEdited:
        break;
    // The file, the list of photo names and the attach info have to agree. A third name goes with
    // a third IMAGE pair; for a body of 20 characters the pair added is |IMAGE|20, ahead of the
    // words appended later.
    case Here::PictureAdded:
        ASSERT_TRUE(writeFile(imagePath("img_added.jpg"), picture(Kind::Jpeg, QColor(120, 120, 0))));
        ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray(photos + QStringList{"img_added.jpg"}, idx, false));
        ASSERT_TRUE(gDBAccess->updateNoteAttachInfo(
            gDBAccess->getNoteAttachInfo(idx) + QStringLiteral("|IMAGE|%1").arg(body.size()), idx, false));
        expected.push_back("image/jpeg");
        break;
    case Here::PictureRemoved: {
        QStringList info = gDBAccess->getNoteAttachInfo(idx).split('|');
        // Two pictures give two pairs of a kind and a position, four entries in all. Entries 2 and
        // 3 belong to the second picture, so removing two from index 2 leaves the pair of
        // photos.at(0).
        ASSERT_EQ(info.size(), 4);
        ASSERT_EQ(info.at(2), "IMAGE");
        info.remove(2, 2);
        ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({photos.at(0)}, idx, false));
        ASSERT_TRUE(gDBAccess->updateNoteAttachInfo(info.join('|'), idx, false));
        QFile::remove(imagePath(photos.at(1)));
        expected.pop_back();
        break;
    }
    }
    // Needed for the added picture: its image/jpeg was put last but sorts before image/png, and
    // after image/gif.
    std::sort(expected.begin(), expected.end());
    edit(idx, body + " edited here");

    SYNC_OK(A);
    auto there = serviceNote("Pics");
    ASSERT_TRUE(there);
    EXPECT_TRUE(bodyOf(*there).contains("edited here")) << bodyOf(*there).toStdString();
    expectTypesMatch(expected, "after the change went up");

    // A later edit sends the same resources again.
    advance(60);
    edit(idx, text(idx) + " and again");
    SYNC_OK(A);
    there = serviceNote("Pics");
    ASSERT_TRUE(there);
    EXPECT_TRUE(bodyOf(*there).contains("and again")) << bodyOf(*there).toStdString();
    expectTypesMatch(expected, "after a later edit");
}

// The three kinds crossed with the three changes. The JPEG rows are the plain case, where the kept
// file's type and the service's are the same.
const Case kCases[] = {
    {"Jpeg_TextEdited", Kind::Jpeg, Here::TextEdited},
    {"Jpeg_PictureAdded", Kind::Jpeg, Here::PictureAdded},
    {"Jpeg_PictureRemoved", Kind::Jpeg, Here::PictureRemoved},
    {"Png_TextEdited", Kind::Png, Here::TextEdited},
    {"Png_PictureAdded", Kind::Png, Here::PictureAdded},
    {"Png_PictureRemoved", Kind::Png, Here::PictureRemoved},
    {"Gif_TextEdited", Kind::Gif, Here::TextEdited},
    {"Gif_PictureAdded", Kind::Gif, Here::PictureAdded},
    {"Gif_PictureRemoved", Kind::Gif, Here::PictureRemoved},
};

// The row's name becomes the end of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(AnotherDevices, PictureTypesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
