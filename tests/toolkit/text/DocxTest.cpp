/*
 * Builds Word packages from notes and opens them again to check their parts, then tests the ZIP
 * reader and the entry name filter by themselves. A test puts pictures into the image, draw and
 * map folders, fills a DocxNoteSource that names them, and calls makeDocxByNote, which leaves
 * note.docx in the image folder. The checks then read single entries back with zipEntry. The last
 * test holds the in-memory builder to the same result as the one that writes a file.
 */
#include "TextTestSupport.h"

#include "TempHome.h"
#include "platform/core/DataHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The order of the members matters: home is constructed before w and destroyed after it, and f is
// a reference into w, so w must come first.
class DocxTest : public ::testing::Test {
protected:
    // The pictures are written straight into these folders, so they must exist before a test body
    // runs. A fatal failure here makes gtest skip the body.
    void SetUp() override
    {
        for (const char* sub : {"image", "draw", "map"})
            ASSERT_TRUE(DataHome::ensureDir(DataHome::quiloFolder() + QLatin1Char('/') + QLatin1String(sub)));
    }
    QString folder(const char* sub) const { return DataHome::quiloFolder() + QLatin1Char('/') + QLatin1String(sub); }
    // A failed ASSERT_TRUE leaves only this helper, so the test goes on without the picture and
    // fails at its later checks.
    void putPicture(const char* sub, const QString& name, int w, int h)
    {
        ASSERT_TRUE(writeBytes(folder(sub) + QLatin1Char('/') + name, makeJpeg(w, h)));
    }
    QString document(const QString& docx) const { return QString::fromUtf8(zipEntry(docx, QStringLiteral("document.xml"))); }

    TempHome home;
    WiredText w;
    FunctionText& f = w.text;
};

TEST_F(DocxTest, OnePhotoAfterTheText)
{
    putPicture("image", QStringLiteral("p1.jpg"), 400, 300);
    DocxNoteSource note;
    note.text = QStringLiteral("Milk\n\n");
    note.info.setHtml(0x1);
    // Pairs of a kind and a character position in the text. Position 4 is right after "Milk",
    // before the two line breaks.
    note.attachinfo = QStringLiteral("IMAGE|4");
    note.image = QStringLiteral("p1.jpg");
    ZipWriter zip;
    const QString path = f.makeDocxByNote(note, zip);
    ASSERT_EQ(path, folder("image") + QStringLiteral("/note.docx"));
    // The lists are compared in order: the four fixed parts come first and the pictures after
    // them.
    EXPECT_EQ(zipEntries(path), (QStringList{QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),
                                             QStringLiteral("_rels/document.xml.rels"), QStringLiteral("document.xml"),
                                             QStringLiteral("p1.jpg")}));
    const QString doc = document(path);
    const qsizetype milk = doc.indexOf(QStringLiteral("<w:t xml:space=\"preserve\">Milk</w:t>"));
    const qsizetype pic = doc.indexOf(QStringLiteral("<a:blip r:embed=\"rId1\"/>"));
    const qsizetype footer = doc.indexOf(QStringLiteral("| Created : "));
    // indexOf gives -1 for missing text, so this check also proves that the text was found; the
    // chain then proves the same for the picture and the footer.
    ASSERT_GT(milk, 0);
    ASSERT_GT(pic, milk);
    EXPECT_GT(footer, pic);
    // The 400 by 300 picture is sized at 7500 EMU for each pixel: 300 * 7500 = 2250000 high and
    // 400 * 7500 = 3000000 wide.
    EXPECT_TRUE(doc.contains(QStringLiteral("<a:ext cy=\"2250000\" cx=\"3000000\"/>")));
    EXPECT_TRUE(doc.endsWith(QStringLiteral("<w:p></w:p></w:body></w:document>")));
    // The Id must equal the r:embed value in the document, as that is the only link between the
    // place in the text and the picture's file in the package.
    const QString rels = QString::fromUtf8(zipEntry(path, QStringLiteral("_rels/document.xml.rels")));
    EXPECT_TRUE(rels.contains(QStringLiteral("<Relationship Target=\"p1.jpg\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Id=\"rId1\"/>")));
    // A plain photo goes in byte for byte, with no marker added.
    EXPECT_EQ(zipEntry(path, QStringLiteral("p1.jpg")), readBytes(folder("image") + QStringLiteral("/p1.jpg")));
    // Working files are gone; only the package stays.
    EXPECT_EQ(QDir(folder("image")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("note.docx"), QStringLiteral("p1.jpg")}));
}

TEST_F(DocxTest, IndentsTabsAndEscapes)
{
    DocxNoteSource note;
    // The ending control character U+0007 must vanish: the last check wants the text run to close
    // right after the escaped quote.
    note.text = QStringLiteral("\t\tItem\na\tb\na\t\tb\nx & <y> 'q' \"z\"\u0007");
    ZipWriter zip;
    const QString doc = document(f.makeDocxByNote(note, zip));
    // Tabs that open a line become paragraph indents, here 720 on the left and 720 more for the
    // first line, and leave no w:tab elements. Tabs inside a line, checked next, give one w:tab
    // each.
    EXPECT_TRUE(doc.contains(QStringLiteral("<w:ind w:left=\"720\" w:firstLine=\"720\"/></w:pPr><w:r w:rsidRPr=\"00000000\" w:rsidR=\"00000000\" w:rsidDel=\"00000000\"><w:rPr><w:rtl w:val=\"0\"/></w:rPr><w:t xml:space=\"preserve\">Item</w:t></w:r>")));
    EXPECT_TRUE(doc.contains(QStringLiteral("<w:t xml:space=\"preserve\">a</w:t><w:tab/><w:t xml:space=\"preserve\">b</w:t>")));
    EXPECT_TRUE(doc.contains(QStringLiteral("<w:t xml:space=\"preserve\">a</w:t><w:tab/><w:tab/><w:t xml:space=\"preserve\">b</w:t>")));
    EXPECT_TRUE(doc.contains(QStringLiteral("<w:t xml:space=\"preserve\">x &amp; &lt;y&gt; &apos;q&apos; &quot;z&quot;</w:t>")));
}

TEST_F(DocxTest, DrawingAndMapCarryMarkersInTheTextAndInTheirFiles)
{
    putPicture("image", QStringLiteral("p.jpg"), 300, 400);
    putPicture("draw", QStringLiteral("d.jpg"), 200, 100);
    putPicture("map", QStringLiteral("m.jpg"), 100, 100);
    DocxNoteSource note;
    note.text = QStringLiteral("Trip\nend");
    note.info.setHtml(0x1 | 0x10 | 0x100);
    // The text has 8 characters, so the photo stands at the start, the drawing at the start of
    // "end" and the map at the very end. The fourth position, 99, is past the end and belongs to
    // the second photo, which has no file.
    note.attachinfo = QStringLiteral("IMAGE|0|DRAW|5|MAP|8|IMAGE|99");
    note.image = QStringLiteral("p.jpg|missing.jpg");
    note.draw = QStringLiteral("d.jpg");
    // One map takes four fields: latitude, longitude, place name and picture file.
    note.map = QStringLiteral("37.5|127.0|Seoul|m.jpg");
    ZipWriter zip;
    const QString path = f.makeDocxByNote(note, zip);
    ASSERT_FALSE(path.isEmpty());
    const QString doc = document(path);
    // 400 * 8000 = 3200000 high and 300 * 8000 = 2400000 wide. The drawing below is wider than
    // tall: 100 * 7500 = 750000 and 200 * 7500 = 1500000.
    EXPECT_TRUE(doc.contains(QStringLiteral("<a:ext cy=\"3200000\" cx=\"2400000\"/>"))); // portrait photo: 8000 EMU/pt
    EXPECT_TRUE(doc.contains(QStringLiteral("<a:ext cy=\"750000\" cx=\"1500000\"/>")));  // drawing: 7500
    // The two kinds of marker are spelled differently. In the text a map has a colon and a comma
    // between its values; in the picture's EXIF comment, read further down, they are parted by
    // bars.
    EXPECT_TRUE(doc.contains(QStringLiteral("|Quilo|DRAW|")));
    EXPECT_TRUE(doc.contains(QStringLiteral("|Quilo|MAP:37.5,127.0|")));
    EXPECT_TRUE(doc.contains(QStringLiteral("rId3")));
    EXPECT_FALSE(doc.contains(QStringLiteral("rId4"))); // the missing photo is left out
    // This reads the stored picture and not the package entry: building the document also writes
    // the marker into the files in the draw and map folders.
    EXPECT_EQ(f.getImageExifUserComment(readBytes(folder("draw") + QStringLiteral("/d.jpg"))), QStringLiteral("Quilo|DRAW"));
    EXPECT_EQ(f.getImageExifUserComment(readBytes(folder("map") + QStringLiteral("/m.jpg"))), QStringLiteral("Quilo|MAP|37.5|127.0"));
    EXPECT_TRUE(zipEntries(path).contains(QStringLiteral("d.jpg")));
    EXPECT_TRUE(zipEntries(path).contains(QStringLiteral("m.jpg")));
}

TEST_F(DocxTest, FileNamesThatLeaveTheirFolderAreNotUsed)
{
    // The picture really exists at the place the name climbs to, so its absence from the package
    // comes from the name being refused and not from a missing file.
    ASSERT_TRUE(writeBytes(DataHome::quiloFolder() + QStringLiteral("/secret.jpg"), makeJpeg(10, 10)));
    DocxNoteSource note;
    note.text = QStringLiteral("x");
    note.info.setHtml(0x1);
    note.attachinfo = QStringLiteral("IMAGE|1");
    note.image = QStringLiteral("../secret.jpg");
    ZipWriter zip;
    const QString path = f.makeDocxByNote(note, zip);
    ASSERT_FALSE(path.isEmpty());
    // Four entries are the fixed parts alone: the content types, the two relationship files and
    // the document. The note is still exported without its picture.
    EXPECT_EQ(zipEntries(path).size(), 4);
}

TEST_F(DocxTest, FailureToCreateTheArchiveGivesNullAndCleansUp)
{
    DocxNoteSource note;
    note.text = QStringLiteral("x");
    // A folder where the package should go makes creating it fail.
    ASSERT_TRUE(QDir().mkpath(folder("image") + QStringLiteral("/note.docx")));
    ZipWriter zip;
    // A null path is how the caller learns of the failure. The working files must be gone on this
    // path too, or they would stay behind in the user's image folder.
    EXPECT_TRUE(f.makeDocxByNote(note, zip).isNull());
    EXPECT_FALSE(QFile::exists(folder("image") + QStringLiteral("/document.xml")));
    EXPECT_FALSE(QFile::exists(folder("image") + QStringLiteral("/[Content_Types].xml")));
    EXPECT_FALSE(QFile::exists(folder("image") + QStringLiteral("/_rels")));
}

TEST(ZipReaderTest, TruncatedOrHostileArchivesGiveErrors)
{
    TempHome home;
    QDir().mkpath(home.file(QStringLiteral("z")));
    const QString good = home.file(QStringLiteral("z/a.zip"));
    {
        // The archive must be closed before it is read, because a ZIP file's central directory
        // comes at its end.
        ZipWriter w;
        ASSERT_TRUE(w.create(good));
        ASSERT_TRUE(w.addData(QByteArray(100000, 'a'), QStringLiteral("document.xml")));
        ASSERT_TRUE(w.close());
    }
    ZipReader r;
    ASSERT_TRUE(r.open(good));
    QByteArray out;
    EXPECT_TRUE(r.readEntry(QStringLiteral("document.xml"), &out));
    EXPECT_EQ(out.size(), 100000);
    // The limit is on the unpacked size, 100000 against 1000. The buffer still held the earlier
    // result, so its emptiness shows that a failed read clears it.
    EXPECT_FALSE(r.readEntry(QStringLiteral("document.xml"), &out, 1000)); // bigger than allowed
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(r.readEntry(QStringLiteral("missing"), &out));
    r.close();

    const QByteArray bytes = readBytes(good);
    // The cuts leave an empty file, a piece of the first entry's 30-byte header, half the archive,
    // and an archive whose 22-byte end record is incomplete.
    for (qsizetype cut : {qsizetype(0), qsizetype(10), bytes.size() / 2, bytes.size() - 10}) {
        const QString cutPath = home.file(QStringLiteral("z/cut.zip"));
        ASSERT_TRUE(writeBytes(cutPath, bytes.left(cut)));
        ZipReader c;
        QByteArray data;
        // The failure may show at open or only when the entry is read; both count as a refusal.
        EXPECT_FALSE(c.open(cutPath) && c.readEntry(QStringLiteral("document.xml"), &data)) << cut;
    }
    // Damaged compressed data: the CRC check catches it.
    QByteArray damaged = bytes;
    // Byte 60 lies beyond the 30-byte local header and the 12-byte name, so the headers' fixed
    // fields stay intact. XOR with a nonzero value is certain to change the byte.
    damaged[60] = char(damaged[60] ^ 0x55);
    const QString damagedPath = home.file(QStringLiteral("z/damaged.zip"));
    ASSERT_TRUE(writeBytes(damagedPath, damaged));
    ZipReader d;
    QByteArray data;
    EXPECT_FALSE(d.open(damagedPath) && d.readEntry(QStringLiteral("document.xml"), &data));
}

TEST(ZipReaderTest, PackageNamesStayInsideThePackage)
{
    // An empty result means the name is refused. A leading "./" is the one thing repaired; parent
    // steps, absolute paths, backslashes, drive letters, schemes and doubled slashes reject the
    // whole name.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Pictures/a.jpg", "Pictures/a.jpg"}, {"./Pictures/a.jpg", "Pictures/a.jpg"}, {"a.jpg", "a.jpg"},
        {"../a.jpg", ""}, {"Pictures/../../a.jpg", ""}, {"/etc/passwd", ""}, {"Pictures\\a.jpg", ""},
        {"C:/a.jpg", ""}, {"http://example.com/a.jpg", ""}, {"Pictures//a.jpg", ""}, {"", ""}, {"..", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safePackageEntryName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

} // namespace

TEST_F(DocxTest, TheDocumentInMemoryIsTheFilesPackageAndTouchesNoFile)
{
    putPicture("image", QStringLiteral("p1.jpg"), 400, 300);
    putPicture("draw", QStringLiteral("d1.jpg"), 100, 80);
    DocxNoteSource note;
    note.text = QStringLiteral("Milk\n\nBread\n\n");
    note.info.setHtml(0x1 | 0x100);
    // Position 4 follows "Milk" and 11 follows "Bread", which takes up 6 to 10.
    note.attachinfo = QStringLiteral("IMAGE|4|DRAW|11");
    note.image = QStringLiteral("p1.jpg");
    note.draw = QStringLiteral("d1.jpg");
    const QByteArray data = f.makeDocxDataByNote(note);
    ASSERT_FALSE(data.isEmpty());
    // This has to come before the call to makeDocxByNote below, which creates that very file.
    EXPECT_FALSE(QFile::exists(folder("image") + QStringLiteral("/note.docx")));

    ZipWriter zip;
    const QString path = f.makeDocxByNote(note, zip);
    ASSERT_FALSE(path.isEmpty());
    const QString copy = home.file(QStringLiteral("memory.docx"));
    ASSERT_TRUE(writeBytes(copy, data));
    // Packages are compared entry by entry and not as raw bytes, since ZIP headers also carry
    // things like modification times that may differ between two builds.
    ASSERT_EQ(zipEntries(copy), zipEntries(path));
    for (const QString& name : zipEntries(path))
        EXPECT_EQ(zipEntry(copy, name), zipEntry(path, name)) << name.toStdString();
}
