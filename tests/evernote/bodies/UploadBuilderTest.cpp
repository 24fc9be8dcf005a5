// The upload builder without the service: titles, bodies with and without
// pictures, resources and the picture comparison.
#include "PictureFiles.h"

#include "evernote/bodies/NoteUploadBuilder.h"

#include "toolkit/text/FunctionText.h"
#include "toolkit/text/PictureMarks.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace NoteUpload;

namespace {

// Lower-case hex, 32 digits, the form in which the "hash" attribute is compared.
QString md5Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// The "en-media" hashes of a whole document, in order; fails the test when
// the document is not well-formed.
QStringList mediaHashes(const QString& document)
{
    QStringList out;
    QXmlStreamReader xml(document);
    // atEnd() also becomes true on a parse error, so a broken document ends the loop and
    // hasError() below reports it.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("en-media"))
            out << xml.attributes().value(QLatin1String("hash")).toString();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " in " << document.toStdString();
    return out;
}

TEST(UploadTitle, Table)
{
    // One unit over the 60 a title takes from the text.
    const QString sixtyOne(61, QLatin1Char('a'));
    // The "e" is unit 60 and its combining accent unit 61. A plain cut at 60 would part them, so
    // the expected title is 61 units long.
    const QString combining = QString(59, QLatin1Char('a')) + QStringLiteral("e\u0301xyz");
    struct Case {
        const char* what;
        QString title;
        QString text;
        QString expected;
    } cases[] = {
        {"the title as it is", QStringLiteral("Groceries"), QStringLiteral("x"), QStringLiteral("Groceries")},
        {"an empty title takes 60 units of a long text", QString(), sixtyOne, QString(60, QLatin1Char('a'))},
        {"a composed character at the 60th unit stays whole", QString(), combining,
         QString(59, QLatin1Char('a')) + QStringLiteral("e\u0301")},
        {"a text of 60 units after its trailing newlines", QString(),
         QString(60, QLatin1Char('b')) + QStringLiteral("\n\n"), QString(60, QLatin1Char('b'))},
        {"only the first line", QString(), QStringLiteral("first line\nsecond"), QStringLiteral("first line")},
        {"an empty note", QString(), QString(), QStringLiteral("no title")},
        {"only newlines", QString(), QStringLiteral("\n\n\n"), QStringLiteral("no title")},
        {"trimmed, paragraph separators and controls gone", QStringLiteral("  a\u2029b\u0007c  "), QString(),
         QStringLiteral("abc")},
        {"a title of blanks", QStringLiteral("   "), QStringLiteral("text"), QStringLiteral("no title")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uploadTitle(c.title, c.text), c.expected) << c.what;
}

// Each picture gets its own colour, so the four files differ in bytes and hash, and a swapped
// picture shows up in the markup.
class UploadBodyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        src.imageFolder = dir.filePath(QStringLiteral("image"));
        src.drawFolder = dir.filePath(QStringLiteral("draw"));
        src.mapFolder = dir.filePath(QStringLiteral("map"));
        ASSERT_TRUE(writePicture(src.imageFolder + "/p1.jpg", pictureData(Qt::red)));
        ASSERT_TRUE(writePicture(src.imageFolder + "/p2.jpg", pictureData(Qt::green)));
        ASSERT_TRUE(writePicture(src.drawFolder + "/d1.jpg", pictureData(Qt::blue)));
        ASSERT_TRUE(writePicture(src.mapFolder + "/m1.jpg", pictureData(Qt::yellow)));
    }

    // The element a picture becomes, by its name in a case: P1, P2, D1, M.
    QString element(const QString& key) const
    {
        // Drawings and maps are hashed with their Exif marker in place, since those are the bytes
        // sent; the hash of the plain file would not match. The map's two numbers must be the
        // first two fields of the map column used in the cases.
        QByteArray bytes;
        if (key == "P1") bytes = readAll(src.imageFolder + "/p1.jpg");
        if (key == "P2") bytes = readAll(src.imageFolder + "/p2.jpg");
        if (key == "D1") bytes = pictureBytes(src.drawFolder + "/d1.jpg", drawingExifMarker());
        if (key == "M") bytes = pictureBytes(src.mapFolder + "/m1.jpg", mapExifMarker("37.5", "127.25"));
        // Also catches a key that none of the lines above knows.
        EXPECT_FALSE(bytes.isEmpty()) << key.toStdString();
        return QStringLiteral("<div><en-media hash=\"%1\" type=\"image/jpeg\" border=\"0\"/></div>").arg(md5Hex(bytes));
    }

    // Turns "a{P1}b" into "a", the element of p1.jpg, "b". element() runs for all four keys even
    // if the text lacks them, so the four files must be readable in every case.
    QString expand(QString expected) const
    {
        for (const char* key : {"P1", "P2", "D1", "M"})
            expected.replace(QStringLiteral("{%1}").arg(key), element(key));
        return expected;
    }

    QTemporaryDir dir;
    // Just the folders are filled in; each test copies this and sets the columns it needs.
    PictureSource src;
};

TEST_F(UploadBodyTest, Table)
{
    const QString map = QStringLiteral("37.5|127.25|Main St|m1.jpg");
    // Positions count units of the stored text, a newline being one: in "a\nb", IMAGE|2 lands
    // behind the line break. Stray marker characters count too, so IMAGE|4 in the stray marker
    // case comes after the "b". With three photo places and two names, names are dealt from the
    // end: place 2 gets p2.jpg, place 1 gets p1.jpg and place 0 nothing.
    struct Case {
        const char* what;
        QString text;
        int html;
        QString image, draw, mapColumn, attachinfo;
        QString expected;   // {P1} and the like stand for the picture elements
    } cases[] = {
        {"text alone, trailing newlines cut", "ab\n\n\n", 0, {}, {}, {}, {}, "ab"},
        {"blanks, escapes and line feeds", "a <b>\n&c", 0, {}, {}, {}, {}, "a&#160;&lt;b&gt;<br/>&amp;c"},
        {"checkboxes only", "\u2611milk\n\u25FBeggs\n", 0x10000, {}, {}, {}, {},
         "<en-todo checked=\"true\"/>milk<br/><en-todo/>eggs"},
        {"checkbox glyphs without the bit stay text", "\u2611a", 0x1, "p1.jpg", {}, {}, "IMAGE|0",
         "{P1}\u2611a"},
        {"a position past the end goes last", "ab\n\n", 0x1, "p1.jpg", {}, {}, "IMAGE|99", "ab{P1}"},
        {"a photo and a drawing at their places", "a\nb", 0x101, "p1.jpg", "d1.jpg", {}, "DRAW|0|IMAGE|2",
         "{D1}a<br/>{P1}b"},
        {"more photos in attachinfo than in the column: the last ones get them", "abc", 0x1, "p1.jpg|p2.jpg", {},
         {}, "IMAGE|0|IMAGE|1|IMAGE|2", "a{P1}b{P2}c"},
        {"two maps: only the later one", "ab", 0x10, {}, {}, map, "MAP|0|MAP|2", "ab{M}"},
        {"a missing file is left out", "ab", 0x1, "gone.jpg|p1.jpg", {}, {}, "IMAGE|0|IMAGE|1", "a{P1}b"},
        {"a leading bar and unknown words are passed over", "ab", 0x1, "p1.jpg", {}, {}, "|VOICE|0|IMAGE|1",
         "a{P1}b"},
        {"stray marker characters are dropped and positions follow", "a\u0001b\u0002c\u0004d", 0x1, "p1.jpg", {},
         {}, "IMAGE|4", "ab{P1}cd"},
        {"no attachinfo: photos, drawings, then the map at the end", "ab", 0x111, "p1.jpg|p2.jpg", "d1.jpg", map,
         {}, "ab{P1}<br/>{P2}<br/>{D1}<br/>{M}"},
        {"a name that leaves its folder is never read", "ab", 0x1, "../image/p1.jpg", {}, {}, "IMAGE|1", "ab"},
    };
    for (const Case& c : cases) {
        // A fresh copy per case, so no column carries over from the case before.
        PictureSource s = src;
        s.image = c.image;
        s.draw = c.draw;
        s.map = c.mapColumn;
        s.attachinfo = c.attachinfo;
        const UploadBody body = buildBody(c.text, c.html, s);
        EXPECT_EQ(body.markup, expand(c.expected)) << c.what;

        // Well-formed, and each element names the bytes sent, in the
        // reverse order of the resources.
        const QStringList hashes = mediaHashes(buildContent(body.markup, QString()));
        // Must stop the test on a mismatch, because the loop below indexes pictures by the number
        // of hashes.
        ASSERT_EQ(hashes.size(), body.pictures.size()) << c.what;
        for (qsizetype i = 0; i < hashes.size(); ++i) {
            // With two pictures, hash 0 belongs to pictures.at(1) and hash 1 to pictures.at(0).
            const UploadPicture& p = body.pictures.at(body.pictures.size() - 1 - i);
            EXPECT_EQ(hashes.at(i), md5Hex(p.bytes)) << c.what;
            const edam::Resource r = toResource(p);
            // bodyHash holds the raw 16 bytes of the MD5, while the document has it as hex, so it
            // is converted before the comparison.
            EXPECT_EQ(QByteArray::fromStdString(r.data.bodyHash).toHex(), hashes.at(i).toLatin1()) << c.what;
            EXPECT_EQ(r.data.size, p.bytes.size());
            EXPECT_EQ(r.mime, "image/jpeg");
            EXPECT_EQ(r.width, 8);
            EXPECT_EQ(r.height, 6);
        }
    }
}

TEST_F(UploadBodyTest, DrawingsAndMapsGoWithTheirMarkers)
{
    PictureSource s = src;
    s.draw = "d1.jpg";
    s.map = "37.5|127.25|Main St|m1.jpg";
    // The drawing stands before the "x" and the map after it. Pictures are listed from the last
    // place to the first, so the map is at index 0.
    s.attachinfo = "DRAW|0|MAP|1";
    const UploadBody body = buildBody("x", 0x110, s);
    ASSERT_EQ(body.pictures.size(), 2);
    const FunctionText text;
    EXPECT_EQ(text.getImageExifUserComment(body.pictures.at(0).bytes), "Quilo|MAP|37.5|127.25");
    EXPECT_EQ(text.getImageExifUserComment(body.pictures.at(1).bytes), "Quilo|DRAW");
}

TEST_F(UploadBodyTest, DocumentEnvelope)
{
    // The footer is put behind the body inside en-note, and both go in as markup without being
    // escaped again.
    const QString doc = buildContent("a", "<br/><br/><span>f</span>");
    EXPECT_EQ(doc, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                   "<!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">"
                   "<en-note>a<br/><br/><span>f</span></en-note>");
    // The returned list is not needed; the call is made for its check that the document is
    // well-formed.
    mediaHashes(doc);
}

TEST_F(UploadBodyTest, PictureComparison)
{
    PictureSource s = src;
    s.image = "p1.jpg";
    s.draw = "d1.jpg";
    s.map = "37.5|127.25|Main St|m1.jpg";
    s.attachinfo = "IMAGE|0|DRAW|0|MAP|0";
    const UploadBody body = buildBody("x", 0x111, s);
    std::vector<edam::Resource> same;
    // The service's side is made from the builder's own output, so its hashes cover the Exif
    // markers. A comparison with the plain drawing and map files would find a difference.
    for (const UploadPicture& p : body.pictures)
        same.push_back(toResource(p));
    EXPECT_FALSE(picturesDiffer(s, &same));

    std::vector<edam::Resource> fewer(same.begin(), same.end() - 1);
    EXPECT_TRUE(picturesDiffer(s, &fewer));
    // No resource list at all counts as different when the note has pictures.
    EXPECT_TRUE(picturesDiffer(s, nullptr));

    std::vector<edam::Resource> other = same;
    // The count stays the same and the hash keeps the 16-byte length of an MD5; just its value
    // changes.
    other[0].data.__set_bodyHash(std::string(16, '\0'));
    EXPECT_TRUE(picturesDiffer(s, &other));

    // The same count, but one picture named twice and one missing.
    std::vector<edam::Resource> repeated = same;
    // Every hash listed still belongs to one of the note's pictures and the count is right, so the
    // comparison also has to notice the picture that is no longer listed.
    repeated[1] = repeated[0];
    EXPECT_TRUE(picturesDiffer(s, &repeated));

    // The columns stay as they are and just the file's content changes, so the files must be read
    // at each comparison and not remembered from an earlier one.
    ASSERT_TRUE(writePicture(src.imageFolder + "/p1.jpg", pictureData(Qt::cyan)));
    EXPECT_TRUE(picturesDiffer(s, &same));

    PictureSource none = src;
    std::vector<edam::Resource> empty;
    // With no pictures on either side the answer is still true, so a caller cannot take true as
    // proof that a picture changed.
    EXPECT_TRUE(picturesDiffer(none, &empty));
}

} // namespace
