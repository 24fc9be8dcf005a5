/*
 * Feeds small hand-built content documents to the ODT reader and compares the text, picture paths,
 * markers and note fields that come back. Most tests wrap a body with content() and pass the
 * string straight to getPlainTextFromODTforGoogleDocs, so no package is involved. The truncation
 * test instead cuts real fixture files and goes through readOdtContentXml and ZipReader first.
 * Malformed XML has to give ok == false with empty fields, while a well-formed document with odd
 * parts stays ok and just loses those parts.
 */
#include "TextTestSupport.h"

#include "TempHome.h"

#include <gtest/gtest.h>

namespace {

// The body goes in unescaped, so callers write XML and escape their own text. The four namespaces
// declared here are the ones behind the office:, text:, draw: and xlink: prefixes that the
// snippets use.
QString content(const QString& body)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
               "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
               "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><office:body><office:text>")
        + body + QStringLiteral("</office:text></office:body></office:document-content>");
}

// The picture gets a paragraph of its own, so each one accounts for exactly one line break in the
// expected texts.
QString image(const QString& href)
{
    return QStringLiteral("<text:p><draw:frame><draw:image xlink:href=\"%1\" xlink:type=\"simple\"/></draw:frame></text:p>").arg(href);
}

// GoogleTest builds a new fixture object for each test, so nothing carries over from one to the
// next. f refers into w, which therefore has to be declared before it.
class OdtTest : public ::testing::Test {
protected:
    WiredText w;
    FunctionText& f = w.text;
};

TEST_F(OdtTest, ParagraphsSpacesTabsAndEntities)
{
    const auto r = f.getPlainTextFromODTforGoogleDocs(content(QStringLiteral(
        "<text:p>a &amp;lt; b</text:p><text:p/><text:p text:style-name=\"P1\"/>"
        "<text:p>x<text:s text:c=\"3\"/>y<text:s/>z<text:tab/>t<text:line-break/>u</text:p>"
        "<text:p>n<text:s text:c=\"0\"/>m &quot;q&quot; &apos;</text:p>")));
    ASSERT_TRUE(r.ok);
    // Entities are decoded once, so &amp;lt; ends as the four characters &lt; and not as a bare
    // bracket. Both empty paragraphs give a line break each. A text:s without a count is one
    // space, a count of 3 is three, and a count of 0 is none, which joins n and m.
    EXPECT_EQ(r.text, QStringLiteral("a &lt; b\n\n\nx   y z\tt\nu\nnm \"q\" '\n"));
    EXPECT_TRUE(r.attachInfo.isEmpty());
    EXPECT_FALSE(r.noteInfo.has_value());
    EXPECT_FALSE(r.hasCheckbox);
}

TEST_F(OdtTest, TwoDrawingsAndAMapWithTheirMarkers)
{
    // A marker stands in the paragraph after its picture and belongs to the picture just before
    // it.
    const QString marker = QStringLiteral("<text:p><text:span>|Quilo|%1|</text:span></text:p>");
    const auto r = f.getPlainTextFromODTforGoogleDocs(content(
        QStringLiteral("<text:p>Trip</text:p>") + image(QStringLiteral("Pictures/1.jpg")) + marker.arg(QStringLiteral("DRAW"))
        + image(QStringLiteral("Pictures/2.jpg")) + image(QStringLiteral("Pictures/3.jpg")) + marker.arg(QStringLiteral(" draw "))
        + image(QStringLiteral("Pictures/4.jpg")) + marker.arg(QStringLiteral("MAP: 37.5,127.0"))
        + QStringLiteral("<text:p>end</text:p>")));
    ASSERT_TRUE(r.ok);
    // Pictures count from zero. 2.jpg has no marker, so index 1 is absent, and the padded
    // lower-case draw after 3.jpg still counts as DRAW|2. The space after the colon of MAP is
    // dropped.
    EXPECT_EQ(r.kinds, QStringLiteral("DRAW|0$DRAW|2$MAP|3|37.5,127.0"));
    EXPECT_EQ(r.paths, (QStringList{QStringLiteral("Pictures/1.jpg"), QStringLiteral("Pictures/2.jpg"),
                                    QStringLiteral("Pictures/3.jpg"), QStringLiteral("Pictures/4.jpg")}));
    // The marker paragraphs vanish together with their line breaks. Trip and its break fill
    // offsets 0 to 4, so the four picture lines sit at 5, 6, 7 and 8.
    EXPECT_EQ(r.text, QStringLiteral("Trip\n\n\n\n\nend\n"));
    EXPECT_EQ(r.attachInfo, QStringLiteral("IMAGE|5|IMAGE|6|IMAGE|7|IMAGE|8"));
}

TEST_F(OdtTest, CheckboxesFooterAndHtmlBit)
{
    // The note the footer should be read back into. Fields not set here are expected to keep the
    // values of a new Data_Note.
    Data_Note n;
    n.setNotetypeOnly(1);
    n.setPriority(1);
    n.setCreatedate(w.date(2013, 1, 5, 9, 0));
    const QString footer = QStringLiteral("<text:p>| Created : Jan 5, 2013, 9:00 AM | Priority : ★ | Style : Background0, Font0, Size16 |</text:p>"
                                          "<text:p>| To-do : Incomplete |</text:p>");
    // The second box stands in the middle of a paragraph. The reader has to start a new line
    // before it, but adds none before the box that opens the text.
    const auto r = f.getPlainTextFromODTforGoogleDocs(content(
        QStringLiteral("<text:p>☑milk<text:span>◻eggs</text:span></text:p><text:p>한국어 😀</text:p><text:p/>") + footer));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.hasCheckbox);
    // The footer's first field takes the line break before it with it.
    EXPECT_EQ(r.text, QStringLiteral("☑milk\n◻eggs\n한국어 😀"));
    ASSERT_TRUE(r.noteInfo.has_value());
    // The footer has no field for this value. It comes from the reader itself, so it is added just
    // before the whole notes are compared.
    n.setHtml(0x10000);
    EXPECT_EQ(*r.noteInfo, n);
}

// A parent path, an absolute path, a backslash, a web address and an empty reference are each left
// out of paths. They don't fail the document: ok stays true and the one plain package path is
// kept.
TEST_F(OdtTest, PathsOutsideThePackageAreRefused)
{
    const auto r = f.getPlainTextFromODTforGoogleDocs(content(
        image(QStringLiteral("../../etc/passwd")) + image(QStringLiteral("/abs.jpg")) + image(QStringLiteral("Pictures\\a.jpg"))
        + image(QStringLiteral("http://example.com/x.jpg")) + image(QString()) + image(QStringLiteral("Pictures/ok.jpg"))));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.paths, QStringList{QStringLiteral("Pictures/ok.jpg")});
}

TEST_F(OdtTest, BadContentGivesAnEmptyRefusedResult)
{
    // Expanded in full this would be 3000 characters: a is 10, b is ten of those, c is ten times
    // b, and the paragraph names c three times.
    const QString bomb = QStringLiteral(
        "<?xml version=\"1.0\"?><!DOCTYPE office:document-content [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<office:document-content><office:text><text:p>&c;&c;&c;</text:p></office:text></office:document-content>");
    const QString full = content(QStringLiteral("<text:p>hello</text:p>"));
    // After the entity document come one cut off half-way, one whose paragraph is never closed,
    // and one using &nbsp;, which XML does not predefine and nothing here declares.
    const QString bad[] = {bomb, full.left(full.size() / 2), QStringLiteral("<office:text><text:p>x</office:text>"),
                           content(QStringLiteral("<text:p>&nbsp;</text:p>"))};
    for (const QString& c : bad) {
        const auto r = f.getPlainTextFromODTforGoogleDocs(c);
        EXPECT_FALSE(r.ok) << c.left(80).toStdString();
        // Text read before the error must not leak out, as the cut document could otherwise return
        // part of its content.
        EXPECT_TRUE(r.text.isEmpty());
        EXPECT_TRUE(r.paths.isEmpty());
        EXPECT_TRUE(r.kinds.isEmpty());
    }
    // A huge space count is bounded, not allocated.
    const auto r = f.getPlainTextFromODTforGoogleDocs(content(QStringLiteral("<text:p>a<text:s text:c=\"2000000000\"/>b</text:p>")));
    EXPECT_TRUE(r.ok);
    // Of the 2000000000 spaces asked for, at most 10007 may arrive, since a, b and the closing
    // line break take the other three characters.
    EXPECT_LE(r.text.size(), 10010);
}

TEST_F(OdtTest, TruncatedPackagesGiveNoContent)
{
    TempHome home;
    const QByteArray odt = readBytes(fixturePath(QStringLiteral("note-libreoffice.odt")));
    const QByteArray docx = readBytes(fixturePath(QStringLiteral("note-source.docx")));
    ASSERT_FALSE(odt.isEmpty());
    ASSERT_FALSE(docx.isEmpty());
    // A ZIP archive keeps its directory at the end, so even losing the last 30 bytes must make the
    // package unreadable, though nearly all the content is still there.
    for (qsizetype cut : {qsizetype(0), qsizetype(100), odt.size() / 2, odt.size() - 30}) {
        const QString path = home.file(QStringLiteral("cut.odt"));
        ASSERT_TRUE(writeBytes(path, odt.left(cut)));
        // The result has to be a null string, not merely an empty one. The next line shows that it
        // can be passed straight on to the text reader, which then gives no text and no paths.
        EXPECT_TRUE(f.readOdtContentXml(path).isNull()) << cut;
        const OdtReadResult r = f.getPlainTextFromODTforGoogleDocs(f.readOdtContentXml(path));
        EXPECT_TRUE(r.text.isEmpty());
        EXPECT_TRUE(r.paths.isEmpty());
    }
    for (qsizetype cut : {qsizetype(0), qsizetype(100), docx.size() / 2, docx.size() - 30}) {
        const QString path = home.file(QStringLiteral("cut.docx"));
        ASSERT_TRUE(writeBytes(path, docx.left(cut)));
        ZipReader r;
        QByteArray document;
        // Either step may be the one that refuses. The entry is read only if open succeeded, and
        // whichever fails, document must be left empty.
        EXPECT_FALSE(r.open(path) && r.readEntry(QStringLiteral("document.xml"), &document)) << cut;
        EXPECT_TRUE(document.isEmpty());
    }
    EXPECT_TRUE(f.readOdtContentXml(home.file(QStringLiteral("none.odt"))).isNull());
}

TEST_F(OdtTest, TheBodyIsTheLastOfficeTextWhateverItsAttributes)
{
    const QString head = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">");
    const QString tail = QStringLiteral("</office:document-content>");
    const auto plain = f.getPlainTextFromODTforGoogleDocs(content(QStringLiteral("<text:p>one</text:p>")));
    ASSERT_TRUE(plain.ok);
    // Guards the comparisons below, which would also pass if every form gave an empty text.
    ASSERT_FALSE(plain.text.isEmpty());
    // Each form must read as the same text as the plain document. The first has
    // office:text-properties, which starts with the same letters as the body's tag, and both put
    // white space other than a blank after the tag name.
    const QString forms[] = {
        // A longer element name first, then attributes on a new line.
        QStringLiteral("<office:styles><office:text-properties/></office:styles><office:body><office:text\n "
                       "text:use-soft-page-breaks=\"true\"><text:p>one</text:p></office:text></office:body>"),
        // Two bodies: the last one counts.
        QStringLiteral("<office:body><office:text><text:p>first</text:p></office:text>"
                       "<office:text\ttext:x=\"1\"><text:p>one</text:p></office:text></office:body>"),
    };
    for (const QString& form : forms) {
        const auto r = f.getPlainTextFromODTforGoogleDocs(head + form + tail);
        ASSERT_TRUE(r.ok) << form.toStdString();
        EXPECT_EQ(r.text, plain.text) << form.toStdString();
    }
    // An opening without its end gives no body.
    const auto open = f.getPlainTextFromODTforGoogleDocs(
        head + QStringLiteral("<office:body><office:text-x><text:p>one</text:p></office:text-x></office:body>") + tail);
    // The name office:text-x only begins like office:text, so the XML is well formed but has no
    // body. That is a successful read without text, not an error.
    ASSERT_TRUE(open.ok);
    EXPECT_TRUE(open.text.trimmed().isEmpty());
}

} // namespace
