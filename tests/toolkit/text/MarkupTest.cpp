/*
 * Exercises the conversion between note text and the note service's markup in both directions.
 * textToHtmlforEvernote escapes plain text, and getPlainTextFromHTMLforEvernote turns markup back
 * into text, picture offsets and hashes, a checkbox flag and the parsed footer. The first tests
 * pin single rules such as line breaks, to-do glyphs, entities and the refusal of malformed input.
 * The last one builds whole documents with buildMarkup and expects the text, pictures and facts of
 * each note to return unchanged. MD5 helpers and the entity decoders are checked on their own in
 * between.
 */
#include "TextTestSupport.h"

#include "toolkit/text/HtmlEntities.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

class MarkupTest : public ::testing::Test {
protected:
    FunctionText f;
};

TEST_F(MarkupTest, TextToMarkupEscapesAndKeepsGlyphs)
{
    // Spaces become no-break references so that runs of them survive in markup, a tab becomes five
    // of them, and a newline becomes a break element.
    EXPECT_EQ(f.textToHtmlforEvernote(QStringLiteral("a<b & 'c'\n\td")),
              QStringLiteral("a&lt;b&#160;&amp;&#160;&#39;c&#39;<br/>&#160;&#160;&#160;&#160;&#160;d"));
    // A carriage return with its newline gives one break, not two, and the control character is
    // dropped because XML does not allow it.
    EXPECT_EQ(f.textToHtmlforEvernote(QStringLiteral("☑x\r\n\"y\"\u0003")), QStringLiteral("☑x<br/>&quot;y&quot;"));
}

TEST_F(MarkupTest, PictureBetweenLines)
{
    const auto r = f.getPlainTextFromHTMLforEvernote(
        QStringLiteral("one<br/><div><en-media hash=\"x1\" type=\"image/jpeg\"/></div>two"));
    ASSERT_TRUE(r.ok);
    // The break element ends the first line and the closing div adds the second newline. The
    // picture stands between them at offset 4, after "one" and its newline.
    EXPECT_EQ(r.text, QStringLiteral("one\n\ntwo"));
    EXPECT_EQ(r.attachInfo, QStringLiteral("IMAGE|4"));
    EXPECT_FALSE(r.noteInfo.has_value());
    EXPECT_FALSE(r.hasTodo);
    EXPECT_EQ(r.hashes, QStringList{QStringLiteral("x1")});
}

TEST_F(MarkupTest, TodoElementsBecomeGlyphsAtLineStarts)
{
    auto r = f.getPlainTextFromHTMLforEvernote(QStringLiteral("<en-todo checked=\"true\"/>milk<br/><en-todo/>eggs"));
    EXPECT_EQ(r.text, QStringLiteral("☑milk\n◻eggs"));
    EXPECT_TRUE(r.hasTodo);
    r = f.getPlainTextFromHTMLforEvernote(
        QStringLiteral("<div><en-todo checked=\"true\"/>milk</div><div><en-todo/>eggs</div>"));
    // Each glyph begins its line already (only tags stand before it): no extra break.
    EXPECT_EQ(r.text, QStringLiteral("☑milk\n◻eggs\n"));
    // Here text comes before each box on the same line, so a newline is put in front of the glyph.
    // The span tag between "b" and the second box does not count as text.
    r = f.getPlainTextFromHTMLforEvernote(QStringLiteral("a<en-todo checked=\"true\"></en-todo>b<span><en-todo></en-todo>c</span>"));
    EXPECT_EQ(r.text, QStringLiteral("a\n☑b\n◻c"));
}

TEST_F(MarkupTest, TodoFormsRunTogetherAndTheSpaceReference)
{
    // Forms run together, an escaped reference and a numeric one.
    auto r = f.getPlainTextFromHTMLforEvernote(QStringLiteral(
        "<en-todo checked=\"false\"/>a<en-todo/><en-todo checked=\"true\"/>b&amp;#160;c&#160;&#160;d&#1600;"));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.hasTodo);
    // Decoding happens once: the escaped reference stays as the literal "&#160;", while the two
    // real ones become plain spaces. "&#1600;" is read as a character of its own and not as
    // "&#160;" followed by a zero.
    EXPECT_EQ(r.text, QStringLiteral("◻a\n◻\n☑b&#160;c  d\u0640"));
    r = f.getPlainTextFromHTMLforEvernote(QStringLiteral("<div>no boxes<br/></div><p>x</p>"));
    EXPECT_FALSE(r.hasTodo);
    // The break element, the end of the div and the start of the paragraph give one newline each,
    // which makes three before "x".
    EXPECT_EQ(r.text, QStringLiteral("no boxes\n\n\nx\n"));
}

TEST_F(MarkupTest, EveryTodoFormBecomesItsGlyph)
{
    const QString unchecked(QChar(NoteGlyph::Unchecked));
    const QString checked(QChar(NoteGlyph::Checked));
    const struct {
        const char* form;
        // A reference to one of the two strings above, so they must stay alive as long as the
        // table does.
        const QString& glyph;
    } cases[] = {
        {"<en-todo/>", unchecked},
        {"<en-todo />", unchecked},
        {"<en-todo checked=\"true\"/>", checked},
        {"<en-todo checked=\"false\"/>", unchecked},
        {"<en-todo checked='true'/>", checked},
        {"<en-todo checked='false' />", unchecked},
        {"<en-todo  checked = \"true\"  />", checked},
        {"<en-todo\tchecked=\"true\"\n/>", checked},
        {"<en-todo checked=\" true \"/>", checked},
        {"<en-todo style=\"color:red\" checked=\"true\"/>", checked},
        {"<en-todo checked=\"true\" style='a > b'/>", checked},
        {"<en-todo style=\"x\" checked=\"false\"/>", unchecked},
        {"<en-todo></en-todo>", unchecked},
        {"<en-todo ></en-todo >", unchecked},
        {"<en-todo checked=\"true\"></en-todo>", checked},
        {"<en-todo checked=\"false\"></en-todo>", unchecked},
        {"<en-todo checked='true' ></en-todo\n>", checked},
        {"<en-todo style='x' checked=\"true\"></en-todo>", checked},
        {"<en-todo checked=\"false\" style=\"x\"></en-todo>", unchecked},
    };
    // The forms vary in quotes, spacing, attribute order and closing style. One has a ">" inside a
    // quoted attribute, so the end of a tag cannot be found by taking the first such character.
    for (const auto& c : cases) {
        const auto r = f.getPlainTextFromHTMLforEvernote(
            QStringLiteral("<div>%1Buy return tickets</div>").arg(QString::fromUtf8(c.form)));
        ASSERT_TRUE(r.ok) << c.form;
        EXPECT_TRUE(r.hasTodo) << c.form;
        // The glyph has to be the first character, with no break before it and nothing of the tag
        // left behind.
        EXPECT_EQ(r.text, c.glyph + QStringLiteral("Buy return tickets\n")) << c.form;
    }
    // Another element whose name begins the same is no box.
    const auto other = f.getPlainTextFromHTMLforEvernote(QStringLiteral("<div><en-todos checked=\"true\"/>x</div>"));
    // The unknown element disappears like other markup and leaves only its surrounding text.
    ASSERT_TRUE(other.ok);
    EXPECT_EQ(other.text, QStringLiteral("x\n"));
}

TEST_F(MarkupTest, WholeDocumentWithDoctypeAndEntities)
{
    const auto r = f.getPlainTextFromHTMLforEvernote(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">"
        "<en-note><div>caf&eacute; &amp;&nbsp;&#x1F600; &#54620;</div>"
        "<p>R&amp;D &lt;b&gt;</p><en-media type=\"image/png\" hash=\"aa\"></en-media>"
        "<en-media hash=\"\" type=\"image/png\"/></en-note>"));
    ASSERT_TRUE(r.ok);
    // "&nbsp;" is decoded after the no-break spaces became spaces: it stays U+00A0.
    EXPECT_EQ(r.text, QStringLiteral("café &\u00A0😀 한\n\nR&D <b>\n"));
    // The emoji counts as two units, so the text up to the last newline is 21 long. Both pictures
    // follow it directly and share that offset.
    EXPECT_EQ(r.attachInfo, QStringLiteral("IMAGE|21|IMAGE|21"));
    // The element with an empty hash keeps its place in attachInfo but adds nothing to the hash
    // list.
    EXPECT_EQ(r.hashes, QStringList{QStringLiteral("aa")});
}

TEST_F(MarkupTest, NullAndPlainText)
{
    // A null string is an empty document and not a refusal, so ok stays true.
    auto r = f.getPlainTextFromHTMLforEvernote(QString());
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.text.isEmpty());
    r = f.getPlainTextFromHTMLforEvernote(QStringLiteral("just words"));
    EXPECT_EQ(r.text, QStringLiteral("just words"));
}

TEST_F(MarkupTest, BadMarkupGivesAnEmptyRefusedResult)
{
    // Entities that multiply: "a" is 10 characters and each further level repeats the one before
    // ten times, so "e" would be 100,000 and the eight uses 800,000.
    const QString bomb = QStringLiteral(
        "<?xml version=\"1.0\"?><!DOCTYPE en-note [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
        "<en-note>&e;&e;&e;&e;&e;&e;&e;&e;</en-note>");
    // Unclosed or stray markup, undefined entities and a character XML forbids are all refused,
    // where a lenient reader would guess.
    const QString bad[] = {
        QStringLiteral("<div>unclosed <b>bold</div>"),
        QStringLiteral("a < b"),
        QStringLiteral("fish & chips"),
        QStringLiteral("<en-media hash=\"x\""),
        QStringLiteral("&unknownentity;"),
        QStringLiteral("<div>\u0001</div>"),
        bomb,
    };
    for (const QString& m : bad) {
        const auto r = f.getPlainTextFromHTMLforEvernote(m);
        EXPECT_FALSE(r.ok) << m.toStdString();
        // A refused result has no fields filled in, so nothing read before the error can leak into
        // a note.
        EXPECT_TRUE(r.text.isEmpty());
        EXPECT_TRUE(r.attachInfo.isEmpty());
        EXPECT_TRUE(r.hashes.isEmpty());
        EXPECT_FALSE(r.noteInfo.has_value());
    }
}

TEST_F(MarkupTest, LargeHostileInputEndsQuickly)
{
    // Many opening angle brackets without an end: the gate refuses at once.
    const QString many = QString(200000, QLatin1Char('<'));
    EXPECT_FALSE(f.getPlainTextFromHTMLforEvernote(many).ok);
    // Deeply nested but well-formed markup is read.
    QString nested;
    for (int i = 0; i < 5000; ++i)
        nested += QStringLiteral("<div>");
    nested += QStringLiteral("x");
    for (int i = 0; i < 5000; ++i)
        nested += QStringLiteral("</div>");
    const auto r = f.getPlainTextFromHTMLforEvernote(nested);
    EXPECT_TRUE(r.ok);
    // Opening div tags add no newlines, however many there are, so the text begins with the letter
    // itself.
    EXPECT_TRUE(r.text.startsWith(QLatin1Char('x')));
}

TEST_F(MarkupTest, Md5TextAndBytes)
{
    EXPECT_EQ(f.makeMD5(QByteArray()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(f.makeMD5(QByteArray("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    const QByteArray data = makeJpeg(20, 10);
    const QString hex = f.makeMD5(data);
    // getHashData is the inverse of makeMD5: it turns the 32 hexadecimal digits back into the raw
    // digest bytes, in either letter case.
    EXPECT_EQ(f.getHashData(hex), QCryptographicHash::hash(data, QCryptographicHash::Md5));
    EXPECT_EQ(f.getHashData(hex.toUpper()), f.getHashData(hex));
    // A string of the wrong length, or of the right length with other letters, gives empty bytes
    // and not a partial digest.
    EXPECT_TRUE(f.getHashData(QStringLiteral("abc")).isEmpty());
    EXPECT_TRUE(f.getHashData(QString(32, QLatin1Char('z'))).isEmpty());
}

TEST(HtmlEntitiesTest, DecodesHtml4NamesAndNumbersOnce)
{
    using vqtext::decodeHtmlEntities;
    EXPECT_EQ(decodeHtmlEntities(QStringLiteral("&lt;&gt;&amp;&quot;&apos;&nbsp;&copy;&euro;&thetasym;&hearts;&Yuml;")),
              QStringLiteral("<>&\"'\u00A0©€ϑ♥Ÿ"));
    // Decimal and hexadecimal forms work with either case of the "x". A surrogate, zero and a
    // number above the Unicode range each become U+FFFD.
    EXPECT_EQ(decodeHtmlEntities(QStringLiteral("&#65;&#x42;&#X43;&#128512;&#xD800;&#0;&#x110000;")),
              QStringLiteral("ABC😀\uFFFD\uFFFD\uFFFD"));
    // The result of a decoded reference is not decoded again, so "&amp;lt;" ends as "&lt;".
    // Unknown names, bad digits and a missing semicolon leave the text as it was.
    EXPECT_EQ(decodeHtmlEntities(QStringLiteral("&amp;lt; &bogus; & &; &#xZZ; &lt")), QStringLiteral("&lt; &bogus; & &; &#xZZ; &lt"));
    // The XML decoder knows fewer names: "&nbsp;" is left standing where the HTML decoder would
    // replace it.
    EXPECT_EQ(vqtext::decodeXmlEntities(QStringLiteral("a &amp;lt; b &nbsp;")), QStringLiteral("a &lt; b &nbsp;"));
}

// ---- Round trip: note -> markup -> note --------------------------------------

struct Picture {
    // Position in the note's text in UTF-16 units; the picture stands before the character at that
    // index.
    int offset;
    QString hash;
};

struct MarkupCase {
    const char* name;
    QString text;
    QList<Picture> pictures;
};

// The note service's document as the sync engine builds it: the text through
// textToHtmlforEvernote, glyphs as to-do elements, each picture a media element.
QString buildMarkup(const FunctionText& f, const MarkupCase& c, const Data_Note& info)
{
    QString body;
    qsizetype last = 0;
    for (const Picture& p : c.pictures) {
        // Takes the text between the previous picture and this one, so the pictures have to be
        // listed in rising offset order.
        body += f.textToHtmlforEvernote(c.text.mid(last, p.offset - last));
        body += QStringLiteral("<en-media hash=\"%1\" type=\"image/jpeg\"/>").arg(p.hash);
        last = p.offset;
    }
    body += f.textToHtmlforEvernote(c.text.mid(last));
    // The glyphs are replaced only after the text was escaped; put in earlier, the angle brackets
    // of the to-do elements would be escaped too and read back as text.
    body.replace(QChar(0x2611), QStringLiteral("<en-todo checked=\"true\"/>"));
    body.replace(QChar(0x25FB), QStringLiteral("<en-todo/>"));
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\"><en-note>")
        + body + f.getNoteInfoStr(info, 1) + QStringLiteral("</en-note>");
}

TEST(MarkupRoundTripTest, NotesComeBackWithTheirTextPicturesAndFacts)
{
    WiredText w;
    const FunctionText& f = w.text;
    // The picture case places them at the start, after a newline, after the emoji and at the very
    // end. "one\ntwo" is 7 units and the emoji two more, which gives 9, and "three" brings it to
    // 14.
    const MarkupCase cases[] = {
        {"plain", QStringLiteral("Milk\nEggs"), {}},
        {"checkboxes", QStringLiteral("☑milk\n◻eggs\nplain line\n◻"), {}},
        {"korean", QStringLiteral("장보기 목록\n  우유 두 개\n\n빵"), {}},
        {"emoji", QStringLiteral("😀 party 🎉\n👨\u200D👩\u200D👧 family"), {}},
        {"markup characters", QStringLiteral("a<b> & \"c\" 'd' &amp; a|b"), {}},
        {"pictures", QStringLiteral("one\ntwo😀three"), {{0, QStringLiteral("aa")}, {4, QStringLiteral("bb")}, {9, QStringLiteral("cc")}, {14, QStringLiteral("dd")}}},
        {"picture at end", QStringLiteral("☑Milk"), {{5, QStringLiteral("ee")}}},
    };
    Data_Note info;
    info.setPriority(2);
    info.setBgidx(1);
    info.setFontidx(2);
    // The tags are numbered 00000 from the start because the parser returns them that way, so the
    // facts can be compared directly.
    info.setTags(QStringLiteral("00000|R&D|00000|집"));
    for (const MarkupCase& c : cases) {
        const QString markup = buildMarkup(f, c, info);
        const auto r = f.getPlainTextFromHTMLforEvernote(markup);
        ASSERT_TRUE(r.ok) << c.name;
        // The footer stands two line breaks below the text; the reader keeps two.
        EXPECT_EQ(r.text, f.cleanupStringForEndLine(c.text + QStringLiteral("\n\n "))) << c.name;
        QStringList expectedInfo;
        QStringList hashes;
        for (const Picture& p : c.pictures) {
            // Offsets must come back exactly as they went in, even where glyphs or an emoji
            // precede the picture. Without pictures the joined string is empty.
            expectedInfo << QStringLiteral("IMAGE|%1").arg(p.offset);
            hashes << p.hash;
        }
        EXPECT_EQ(r.attachInfo, expectedInfo.join(QLatin1Char('|'))) << c.name;
        EXPECT_EQ(r.hashes, hashes) << c.name;
        EXPECT_EQ(r.hasTodo, c.text.contains(QChar(0x2611)) || c.text.contains(QChar(0x25FB))) << c.name;
        ASSERT_TRUE(r.noteInfo.has_value()) << c.name;
        EXPECT_EQ(*r.noteInfo, info) << c.name;
    }
}

} // namespace
