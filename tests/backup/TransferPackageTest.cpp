// One note through its transfer package and back into the store as a new
// note: fields, text, tags, pictures (clashing names renamed), no folder, the
// sending time as its date; dates and tags held to what the app writes; and
// packages that must not be imported.

#include "ArchiveItems.h"
#include "BackupFixture.h"

#include "backup/BackupPaths.h"
#include "backup/TransferPackage.h"
#include "toolkit/dates/FunctionDates.h"
#include "toolkit/text/ZipArchive.h"
#include "store/ports/BackupStore.h"

#include <QDir>
#include <QFile>

namespace {

// Spelled as UTF-8 bytes, so the text does not hang on the encoding the compiler takes the source
// to be in. The same constant is stored and compared, so a wrong conversion on the way through the
// package shows as a difference.
const QString kKorean = QString::fromUtf8("\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xEB\xA9\x94\xEB\xAA\xA8 \xEC\x98\xA4\xEB\x8A\x98");

// Each test puts one package at package(), either through TransferPackage::makeNoteZipFile or by
// hand with writePackage(), and reads it with import(). An import uses the package up whether it
// succeeds or fails, so a test that needs another import writes a new package first. Sender and
// receiver are the same store, which is why picture names can clash here.
class TransferPackageTest : public BackupTest {
protected:
    QString package() const { return BackupPaths::scratchFolder() + "/VelvetQuilo_TransferNote.ql"; }
    QString temp() const { return BackupPaths::tempFolder(); }

    // The sample note: in a folder, with photos, a drawing, a map, tags and Korean text.
    int sampleNote()
    {
        // The values are picked for what they put at risk: &, < and > in the title, text, tags and
        // map place must be escaped in the index, and each picture has its own size and second
        // testBytes() argument, so that two swapped files would not compare equal.
        const int folder = addFolder("Work & Play");
        putFile("image", "img_1.jpg", testBytes(30000, 1));
        putFile("image", "img_2.jpg", testBytes(700, 2));
        putFile("draw", "draw_1.jpg", testBytes(2500, 3));
        putFile("map", "map_1.jpg", testBytes(1800, 4));
        Data_Note n;
        n.setFolderidx(folder);
        n.setTitle("Tom & Jerry");
        n.setSettitle(1);
        n.setRegdate(1770000000.0);
        n.setCreatedate(1769000000.0);
        n.setFontsize(20);
        n.setBgidx(3);
        n.setPriority(4);
        // One flag for each kind of picture attached below: 0x1 photos, 0x10 the map, 0x100
        // drawings. An import clears the flag of a kind that brought no file, so the flags and the
        // attachments have to agree for the html value to come back unchanged.
        n.setHtml(0x1 | 0x10 | 0x100);
        n.setExtratext3("a < b & c");
        // In the store's form each tag name follows a "00000" field, so this string holds two
        // tags, R&D and <b>.
        n.setTags("00000|R&D|00000|<b>");
        const int idx = addNote(n, kKorean + "\nline & <two>");
        EXPECT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"img_1.jpg", "img_2.jpg"}, idx, false));
        EXPECT_TRUE(gDBAccess->updateNoteAttachWithDrawArray({"draw_1.jpg"}, idx, false));
        // Five parts go in, but the package and the received note carry four: the trailing "extra"
        // is dropped and the picture name becomes the last part.
        EXPECT_TRUE(gDBAccess->updateNoteAttachWithMapInfo("37.5|127.0|Seoul & <Jung-gu>|map_1.jpg|extra", idx, false));
        EXPECT_TRUE(gDBAccess->updateNoteAttachInfo("IMAGE|3", idx, false));
        return idx;
    }

    // Wraps the same gDBAccess that the tests query, so an imported note can be read back at once
    // by the noteIdx in the result. Look at ok before using noteIdx or title; why holds the reason
    // for a failure.
    TransferPackage::Imported import()
    {
        BackupStore store(*gDBAccess);
        return TransferPackage::loadNoteFile(store, dates, package(), temp());
    }

    // An ASSERT returns only from the function it stands in, which must be void. If the archive
    // cannot be made, the failure is recorded but the calling test goes on.
    void writePackage(const QList<std::pair<QString, QByteArray>>& entries)
    {
        ASSERT_TRUE(makeArchive(package(), entries, {}));
    }

    // The children are pasted in as they are, so a caller must escape its own values; the "raw
    // ampersand" case relies on this to get an ill-formed index. They are filled in last, so a
    // percent sign and digit inside them is not taken for a placeholder.
    static QByteArray noteXml(const QString& children, int packversion = 1)
    {
        return QStringLiteral("<velvetquilo><packversion>%1</packversion><note>%2</note></velvetquilo>")
            .arg(packversion)
            .arg(children)
            .toUtf8();
    }

    // Holds after a refused import as well as a successful one: the package itself is removed, not
    // just the folder it was unpacked into.
    void expectScratchGone()
    {
        EXPECT_FALSE(QFile::exists(package()));
        EXPECT_FALSE(QFile::exists(temp()));
    }

    FunctionDates dates;
};

// The package is checked twice: first as a zip, for its entry order and the exact text of its
// index, then by importing it and comparing the new note with the sent one field by field.
TEST_F(TransferPackageTest, ANoteArrivesEqualAsANewNoteWithoutAFolderDatedWhenSent)
{
    const int source = sampleNote();
    // A copy taken before the import, to compare the fields that must travel unchanged, such as
    // createdate and html.
    const Data_Note sent = *gDBAccess->getNoteWithIdx(source);
    // Differs from the note's own regdate of 1770000000, so the checks on the index and on the new
    // note can tell which of the two was used.
    const double sendTime = 1781000123.0;
    BackupStore store(*gDBAccess);
    const TransferPackage::Built built = TransferPackage::makeNoteZipFile(store, source, package(), sendTime);
    ASSERT_TRUE(built.ok) << built.why.toStdString();
    EXPECT_EQ(built.title, "Tom & Jerry");

    ZipReader zip;
    ASSERT_TRUE(zip.open(package()));
    // The order is part of the check: the map first, then photos, drawings and the text, with the
    // index last.
    EXPECT_EQ(zip.entryNames(),
              QStringList({"map_1.jpg", "img_1.jpg", "img_2.jpg", "draw_1.jpg", "text.txt", "noteinfo.xml"}));
    QByteArray xml;
    ASSERT_TRUE(zip.readEntry("noteinfo.xml", &xml));
    EXPECT_TRUE(xml.startsWith("<velvetquilo><packversion>1</packversion><note><idx>")) << xml.left(80).toStdString();
    EXPECT_TRUE(xml.endsWith("</note></velvetquilo>"));
    // The sender's folder number would mean nothing in another store, so the index leaves it out
    // and the new note ends up with folder 0.
    EXPECT_FALSE(xml.contains("folderidx"));
    EXPECT_FALSE(xml.contains("noteitem"));
    EXPECT_TRUE(xml.contains("<regdate>1781000123.000000</regdate>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("R&amp;D")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("&lt;b&gt;"));
    EXPECT_TRUE(xml.contains("<mapinfo>37.5|127.0|Seoul &amp; &lt;Jung-gu&gt;|map_1.jpg</mapinfo>"));
    // The import below opens the same file and removes it, so the reader lets go of it first.
    zip.close();

    const TransferPackage::Imported got = import();
    ASSERT_TRUE(got.ok) << got.why.toStdString();
    expectScratchGone();
    // The note must get a row of its own. The index carries the sender's idx, and reusing that
    // would overwrite the source in this store.
    ASSERT_NE(got.noteIdx, source);
    EXPECT_EQ(got.title, "Tom & Jerry");

    const Data_Note n = *gDBAccess->getNoteWithIdx(got.noteIdx);
    EXPECT_EQ(n.title(), "Tom & Jerry");
    EXPECT_EQ(n.folderidx(), 0);
    EXPECT_EQ(n.regdate(), sendTime);
    EXPECT_EQ(n.createdate(), sent.createdate());
    EXPECT_EQ(n.fontsize(), 20);
    EXPECT_EQ(n.bgidx(), 3);
    EXPECT_EQ(n.priority(), 4);
    EXPECT_EQ(n.html(), sent.html());
    EXPECT_EQ(n.extratext3(), "a < b & c");
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(got.noteIdx), kKorean + "\nline & <two>");
    QStringList tags = gDBAccess->getTagsFromNote(got.noteIdx);
    // Sorted so that the check does not depend on the order the store returns: "<" comes before
    // "R", which puts <b> first.
    tags.sort();
    EXPECT_EQ(tags, QStringList({"<b>", "R&D"}));
    EXPECT_EQ(gDBAccess->getNoteAttachInfo(got.noteIdx), "IMAGE|3");

    // The same store holds the originals: every picture arrives under a new name.
    const QString secs = QString::number(1781000000);
    // The number in the new names is 1781000000, not the sending time 1781000123, and the counter
    // after it starts at 1 for each kind: img_1781000000_1.jpg and img_1781000000_2.jpg, but
    // draw_1781000000_1.jpg. The note's lists must name the renamed files, or it would show the
    // originals.
    EXPECT_EQ(gDBAccess->getNoteAttachImage(got.noteIdx),
              QStringLiteral("img_%1_1.jpg|img_%1_2.jpg").arg(secs));
    EXPECT_EQ(gDBAccess->getNoteAttachDraw(got.noteIdx), QStringLiteral("draw_%1_1.jpg").arg(secs));
    EXPECT_EQ(gDBAccess->getNoteAttachMap(got.noteIdx),
              QStringLiteral("37.5|127.0|Seoul & <Jung-gu>|map_%1_1.jpg").arg(secs));
    EXPECT_EQ(fileBytes("image", "img_" + secs + "_1.jpg"), testBytes(30000, 1));
    EXPECT_EQ(fileBytes("image", "img_" + secs + "_2.jpg"), testBytes(700, 2));
    EXPECT_EQ(fileBytes("draw", "draw_" + secs + "_1.jpg"), testBytes(2500, 3));
    EXPECT_EQ(fileBytes("map", "map_" + secs + "_1.jpg"), testBytes(1800, 4));
    // The originals are untouched.
    EXPECT_EQ(gDBAccess->getNoteAttachImage(source), "img_1.jpg|img_2.jpg");
    EXPECT_EQ(fileBytes("image", "img_1.jpg"), testBytes(30000, 1));
}

// Covers the empty end of the range: with no text and no pictures the build and the import must
// still succeed.
TEST_F(TransferPackageTest, ANoteWithoutTextOrPicturesArrivesWithAnEmptyText)
{
    Data_Note n;
    n.setTitle("Empty");
    const int idx = addNote(n, "");
    BackupStore store(*gDBAccess);
    ASSERT_TRUE(TransferPackage::makeNoteZipFile(store, idx, package(), 1781000000).ok);
    const TransferPackage::Imported got = import();
    ASSERT_TRUE(got.ok) << got.why.toStdString();
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(got.noteIdx), "");
    EXPECT_EQ(gDBAccess->getNoteAttachImage(got.noteIdx), "");
}

// No note has idx 4242. The build has to fail without leaving a finished package or a half-written
// .part file beside it.
TEST_F(TransferPackageTest, AMissingNoteBuildsNothing)
{
    BackupStore store(*gDBAccess);
    const TransferPackage::Built built = TransferPackage::makeNoteZipFile(store, 4242, package(), 1781000000);
    EXPECT_FALSE(built.ok);
    EXPECT_FALSE(QFile::exists(package()));
    EXPECT_FALSE(QFile::exists(package() + ".part"));
}

struct BadPackage {
    const char* name;
    QList<std::pair<QString, QByteArray>> entries;
};

TEST_F(TransferPackageTest, PackagesThatCannotBeImportedStoreNothingAndLeaveNoScratch)
{
    // Sound note fields, so that in the first case nothing but packversion 2 gives a reason to
    // refuse the package.
    const QByteArray good = "<idx>5</idx><title>T</title>";
    // The refusals come from different stages: the version, a missing index, XML that does not
    // parse (an unclosed title, a bare &), a document type declaration even though its entity is
    // well-formed, a missing note element, and the bytes FF FE, which cannot occur in UTF-8.
    const QList<BadPackage> cases = {
        {"newer packversion", {{"text.txt", "x"}, {"noteinfo.xml", noteXml(QString(good), 2)}}},
        {"no index", {{"text.txt", "x"}}},
        {"ill-formed index", {{"noteinfo.xml", "<velvetquilo><note><title>T</note>"}}},
        {"DTD", {{"noteinfo.xml", "<!DOCTYPE x [<!ENTITY a \"b\">]><velvetquilo><note><title>&a;</title></note></velvetquilo>"}}},
        {"no note element", {{"noteinfo.xml", "<velvetquilo><packversion>1</packversion></velvetquilo>"}}},
        {"index not UTF-8", {{"noteinfo.xml", QByteArray("<velvetquilo><note><title>\xff\xfe</title></note></velvetquilo>")}}},
        {"raw ampersand", {{"noteinfo.xml", noteXml("<title>T</title><tags>R&D</tags>")}}},
    };
    for (const BadPackage& c : cases) {
        SCOPED_TRACE(c.name);
        writePackage(c.entries);
        // Counted anew for each case, so a case that wrongly stores a note does not make the
        // following ones fail too.
        const int before = noteCount();
        EXPECT_FALSE(import().ok);
        EXPECT_EQ(noteCount(), before);
        expectScratchGone();
    }
    // QFile does not create missing folders, so the scratch folder must exist before the junk file
    // is opened.
    QDir().mkpath(BackupPaths::scratchFolder());
    QFile junk(package());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a zip at all");
    // Closing flushes the buffered bytes; before that the import might see an empty file instead
    // of the junk.
    junk.close();
    EXPECT_FALSE(import().ok);
    expectScratchGone();
}

TEST_F(TransferPackageTest, HostileNamesAreNeverUsedAsPaths)
{
    // The index names pictures outside the folders; the package holds such entries too.
    writePackage({{"../../evil.jpg", "evil"},
                  {"ok.jpg", "good"},
                  {"text.txt", "body"},
                  {"noteinfo.xml", noteXml("<idx>7</idx><title>Hostile</title>"
                                           "<imageinfo>../../evil.jpg|ok.jpg</imageinfo>"
                                           "<drawinfo>/etc/passwd</drawinfo>"
                                           "<mapinfo>1|2|x|../notebase.db</mapinfo>"
                                           "<folderidx>99</folderidx>")}});
    // A refused picture name does not refuse the note. The import succeeds and leaves out just
    // that picture.
    const TransferPackage::Imported got = import();
    ASSERT_TRUE(got.ok) << got.why.toStdString();
    // The list is filtered name by name: of "../../evil.jpg|ok.jpg" only ok.jpg stays. For the map
    // the whole value goes, coordinates included, once its picture is refused.
    EXPECT_EQ(gDBAccess->getNoteAttachImage(got.noteIdx), "ok.jpg");
    EXPECT_EQ(gDBAccess->getNoteAttachDraw(got.noteIdx), "");
    EXPECT_EQ(gDBAccess->getNoteAttachMap(got.noteIdx), "");
    // The index asks for folder 99, and the value is ignored: a received note has no folder
    // whatever its package says.
    EXPECT_EQ(gDBAccess->getNoteWithIdx(got.noteIdx)->folderidx(), 0);
    EXPECT_EQ(fileBytes("image", "ok.jpg"), "good");
    for (const QString& f : allFiles())
        EXPECT_FALSE(f.contains("evil")) << f.toStdString();
    expectScratchGone();
}

// The map's picture is in the package, so the count of parts alone, three instead of four,
// decides. The note itself still arrives.
TEST_F(TransferPackageTest, AMapInfoWithoutExactlyFourPartsStoresNoMap)
{
    writePackage({{"m.jpg", "map"},
                  {"noteinfo.xml", noteXml("<idx>7</idx><title>Map</title><mapinfo>1|2|m.jpg</mapinfo>")}});
    const TransferPackage::Imported got = import();
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(gDBAccess->getNoteAttachMap(got.noteIdx), "");
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(got.noteIdx), "");   // no text entry: an empty text
}

// A received note keeps the flag of each kind of picture that came with it
// and loses the flag of a kind none of whose files arrived: no empty frame.
TEST_F(TransferPackageTest, AKindOfPictureThatDidNotArriveLosesItsFlag)
{
    struct Case {
        const char* label;
        QList<std::pair<QString, QByteArray>> pictures;
        int expectedHtml;
    };
    // The index always sends html 65809, which is 0x10111: the three picture flags plus 0x10000,
    // which belongs to no picture and must survive in every case. With the drawing missing, 0x100
    // goes and 0x10011 is left.
    const QList<Case> cases = {
        {"all arrived", {{"p.jpg", "photo"}, {"d.jpg", "draw"}, {"m.jpg", "map"}}, 0x1 | 0x10 | 0x100 | 0x10000},
        {"the photo missing", {{"d.jpg", "draw"}, {"m.jpg", "map"}}, 0x10 | 0x100 | 0x10000},
        {"the drawing missing", {{"p.jpg", "photo"}, {"m.jpg", "map"}}, 0x1 | 0x10 | 0x10000},
        {"the map missing", {{"p.jpg", "photo"}, {"d.jpg", "draw"}}, 0x1 | 0x100 | 0x10000},
        {"none arrived", {}, 0x10000},
    };
    for (const Case& c : cases) {
        QList<std::pair<QString, QByteArray>> entries = c.pictures;
        // The index names all three pictures in every case; only the entries beside it change. A
        // flag must therefore follow the files that came, not the names listed.
        entries << std::pair<QString, QByteArray>{"noteinfo.xml",
                                                  noteXml(QStringLiteral("<idx>7</idx><title>%1</title><html>65809</html>"
                                                                         "<imageinfo>p.jpg</imageinfo><drawinfo>d.jpg</drawinfo>"
                                                                         "<mapinfo>1|2|here|m.jpg</mapinfo>")
                                                              .arg(QString::fromLatin1(c.label)))};
        writePackage(entries);
        // The notes pile up in one store, so from the second case on the picture names clash with
        // those of the first. A picture that arrives under a new name must still keep its flag.
        const TransferPackage::Imported got = import();
        ASSERT_TRUE(got.ok) << c.label << got.why.toStdString();
        EXPECT_EQ(gDBAccess->getNoteWithIdx(got.noteIdx)->html(), c.expectedHtml) << c.label;
    }
}

TEST_F(TransferPackageTest, DatesAreTakenOnlyAsTheAppWritesThem)
{
    for (const DateCase& c : kDateCases) {
        // Escaped, so that odd characters in a case reach the date check as text and do not break
        // the XML before it.
        const QString value = NoteIndexXml::escapeText(QString::fromUtf8(c.text));
        // A single arg() fills all three places, so the three date fields get the same text and
        // must follow the same rule.
        writePackage({{"noteinfo.xml", noteXml(QStringLiteral("<idx>5</idx><regdate>%1</regdate><title>T</title>"
                                                              "<duedate>%1</duedate><createdate>%1</createdate>")
                                                   .arg(value))}});
        const TransferPackage::Imported got = import();
        // A date that is not taken does not refuse the note; the import goes on without it.
        ASSERT_TRUE(got.ok) << c.label << got.why.toStdString();
        const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(got.noteIdx);
        ASSERT_TRUE(n.has_value()) << c.label;
        // A date not taken is no date: the store keeps 0, as for a new note.
        const NoteDate expected = c.kept.value_or(0.0);
        EXPECT_EQ(n->regdate(), expected) << c.label;
        EXPECT_EQ(n->createdate(), expected) << c.label;
        EXPECT_EQ(n->duedate(), expected) << c.label;
    }
}

TEST_F(TransferPackageTest, ANoteTakesNoMoreTagsThanTheBound)
{
    for (const TagCase& c : tagCases()) {
        // The cases name different tags: each adds its own.
        const int tagsBefore = TestDB::scalar(dbPath(), "SELECT count(*) FROM taglist").toInt();
        writePackage({{"noteinfo.xml",
                       noteXml("<idx>5</idx><title>T</title><tags>" + NoteIndexXml::escapeText(c.names) + "</tags>")}});
        const TransferPackage::Imported got = import();
        ASSERT_TRUE(got.ok) << c.label.toStdString() << got.why.toStdString();
        EXPECT_EQ(sorted(gDBAccess->getTagsFromNote(got.noteIdx)), c.kept) << c.label.toStdString();
        EXPECT_EQ(got.tagsCut, c.cut) << c.label.toStdString();
        // The tag list must grow by exactly the tags kept: a name cut from the note must not leave
        // a row behind. For this each case has to use names the store does not have yet.
        EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT count(*) FROM taglist").toInt(), tagsBefore + c.kept.size())
            << c.label.toStdString();
    }
}

// The note already here uses the store's form, with a "00000" field before each name, while the
// package lists its names with commas. Both must lead to the same rows in taglist.
TEST_F(TransferPackageTest, ATransferredNoteJoinsTheTagsItNamesInOtherAsciiCapitals)
{
    Data_Note here;
    here.setTitle("Here");
    here.setTags(QString::fromUtf8("00000|Work|00000|\u00c9t\u00e9"));
    addNote(here, "Here");
    // Counted after the first note is added, so Work and its other tag are already included.
    const int tagsBefore = TestDB::scalar(dbPath(), "SELECT count(*) FROM taglist").toInt();
    writePackage({{"noteinfo.xml",
                   noteXml(QString::fromUtf8("<idx>5</idx><title>Sent</title><tags>WORK,\u00e9t\u00e9,new</tags>"))}});
    const TransferPackage::Imported got = import();
    ASSERT_TRUE(got.ok) << got.why.toStdString();
    // The store compares names as SQLite's NOCASE does: ASCII letters only.
    EXPECT_EQ(sorted(gDBAccess->getTagsFromNote(got.noteIdx)),
              sorted({"Work", QString::fromUtf8("\u00e9t\u00e9"), "new"}));
    // WORK differs from Work in ASCII letters only, so the received note joins the existing row,
    // which keeps its spelling and now counts two notes.
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT notecount FROM taglist WHERE tag = 'Work'").toInt(), 2);
    // Two rows are new: "new", and the name in é, since é and É are not ASCII letters and so do
    // not match. WORK adds none.
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT count(*) FROM taglist").toInt(), tagsBefore + 2);
}

} // namespace
