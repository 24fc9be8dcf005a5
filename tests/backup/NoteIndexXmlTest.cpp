// The escaping rules of the index: titles percent-encoded over "&amp;",
// other texts XML-escaped, and the reader's pass over bare ampersands.

#include "backup/NoteIndexXml.h"

#include <gtest/gtest.h>

using namespace NoteIndexXml;

// A reader meets a written title through two decoders, XML first and percent second, and the round
// trip below undoes them in that order. "a&amp;b" is written "a&amp;amp;b"; the XML pass gives
// "a&amp;b" back, and the percent pass finds nothing to change.
TEST(NoteIndexXmlTest, TitlesAreEscapedAsUrlTextOverAmpersandEntities)
{
    const struct {
        const char* title;
        const char* written;
    } cases[] = {
        {"Tom & Jerry", "Tom%20&amp;%20Jerry"},
        {"a<b", "a%3Cb"},
        {"100%", "100%25"},
        {"a&amp;b", "a&amp;amp;b"},
        {"\"q\" {x} [y] |z| ^`\\", "%22q%22%20%7Bx%7D%20%5By%5D%20%7Cz%7C%20%5E%60%5C"},
        {"keep!#$'()*+,-./:;=?@_~", "keep!#$'()*+,-./:;=?@_~"},
        {"\xED\x95\x9C", "%ED%95%9C"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const QString title = QString::fromUtf8(c.title);
        EXPECT_EQ(escapeTitle(title), QString::fromUtf8(c.written)) << c.title;
        // The reader sees the XML-decoded text, then percent-decodes once.
        QString xmlDecoded = escapeTitle(title);
        // One replace can stand in for the XML parser because &amp; is the sole entity in the
        // written rows; "<" and quotes come out as %3C and %22. The replace does not scan its own
        // output again, so "&amp;amp;" ends as "&amp;" and not as "&".
        xmlDecoded.replace("&amp;", "&");
        EXPECT_EQ(decodeTitle(xmlDecoded), title) << c.title;
    }
    // A percent sign without two hex digits behind it stays as text: "50%" ends too soon, "%zz"
    // has no hex digits and "%4" has one.
    EXPECT_EQ(decodeTitle("50%"), "50%");
    EXPECT_EQ(decodeTitle("%zz%4"), "%zz%4");
}

TEST(NoteIndexXmlTest, TextValuesAreXmlEscapedAndUnwritableCharactersLeftOut)
{
    EXPECT_EQ(escapeText("R&D <b> x>y"), "R&amp;D &lt;b&gt; x&gt;y");
    EXPECT_EQ(escapeText("&lt;"), "&amp;lt;");
    // XML 1.0 has no way to write U+0003, not even as a reference, so it is dropped; tab and
    // newline are allowed and stay.
    EXPECT_EQ(escapeText(QString("a") + QChar(3) + "b\tc\nd"), "ab\tc\nd");
    // This is one character beyond U+FFFF, which a QString holds as two surrogates. A filter that
    // judged the halves singly would drop both.
    EXPECT_EQ(escapeText(QString::fromUtf8("\xF0\x9F\x98\x80")), QString::fromUtf8("\xF0\x9F\x98\x80"));
}

TEST(NoteIndexXmlTest, OnlyAmpersandsThatBeginNoReferenceAreEscaped)
{
    // What counts is the shape after the ampersand: a name, digits or hex digits, closed by a
    // semicolon. "&#;", "&#x;" and "&;" have nothing between the marks and are escaped.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"R&D", "R&amp;D"},
        {"a & b", "a &amp; b"},
        {"Tom%20&amp;%20Jerry", "Tom%20&amp;%20Jerry"},
        {"&lt;&gt;&quot;&apos;", "&lt;&gt;&quot;&apos;"},
        {"&#60;&#x3C;", "&#60;&#x3C;"},
        {"&#;&#x;&;", "&amp;#;&amp;#x;&amp;;"},
        {"&", "&amp;"},
        {"x&y;z", "x&y;z"},   // a name reference: the parser decides (unknown: refused)
        {"no ampersand", "no ampersand"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeBareAmpersands(c.in), c.out) << c.in;
}

TEST(NoteIndexXmlTest, MapInfoTakesTheFirstFourParts)
{
    EXPECT_EQ(mapInfoOfColumn("1|2|addr|m.jpg"), "1|2|addr|m.jpg");
    EXPECT_EQ(mapInfoOfColumn("1|2|addr|m.jpg|extra"), "1|2|addr|m.jpg");
    // Too few parts give an empty text, not a shorter one.
    EXPECT_EQ(mapInfoOfColumn("1|2|addr"), "");
    EXPECT_EQ(mapInfoOfColumn(""), "");
}

TEST(NoteIndexXmlTest, ChildrenReadBackIntoTheNote)
{
    Data_Note n;
    n.setIdx(7);
    n.setFolderidx(3);
    n.setTitle("Tom & Jerry");
    n.setRegdate(1.5);
    n.setStatus(-20);
    n.setEditlock(1);
    n.setAlarmeveryday(1);
    n.setRepeatdayofweek(6, true);
    n.setExtratext3("<x>");
    NoteFiles files{"1|2|a&b|m.jpg", "p.jpg|q.jpg", "d.jpg", "IMAGE|1"};
    QString xml;
    appendNoteChildren(xml, n, files, "R&D,<b>", true);
    // The two ends of the text pin the order of the elements there, and the six decimals of a
    // date.
    EXPECT_TRUE(xml.startsWith("<idx>7</idx><folderidx>3</folderidx><regdate>1.500000</regdate>"));
    EXPECT_TRUE(xml.endsWith("<alarmvalcount>14</alarmvalcount><status>-20</status><editlock>1</editlock>"
                             "<alarmeveryday>1</alarmeveryday>"));
    EXPECT_TRUE(xml.contains("<tags>R&amp;D,&lt;b&gt;</tags>"));
    EXPECT_TRUE(xml.contains("<mapinfo>1|2|a&amp;b|m.jpg</mapinfo>"));

    QString withoutFolder;
    appendNoteChildren(withoutFolder, n, files, {}, false);
    EXPECT_FALSE(withoutFolder.contains("folderidx"));

    Data_Note back;
    NoteFiles backFiles;
    QString names;
    // Stands in for the lookup that turns names into the note's tag text. It records what it was
    // given, so both its input and the use of its result can be checked.
    const auto tagInfo = [&names](const QString& t) {
        names = t;
        return QStringLiteral("00000|x");
    };
    EXPECT_TRUE(applyNoteChild(back, backFiles, "idx", "7", tagInfo));
    // Values arrive here with the XML decoding done, hence the bare ampersand; the
    // percent-decoding is left to applyNoteChild.
    EXPECT_TRUE(applyNoteChild(back, backFiles, "title", "Tom%20&%20Jerry", tagInfo));
    EXPECT_TRUE(applyNoteChild(back, backFiles, "regdate", "1.500000", tagInfo));
    EXPECT_TRUE(applyNoteChild(back, backFiles, "repeatdayofweek6", "1", tagInfo));
    EXPECT_TRUE(applyNoteChild(back, backFiles, "status", "-20", tagInfo));
    EXPECT_TRUE(applyNoteChild(back, backFiles, "tags", "R&D,<b>", tagInfo));
    EXPECT_TRUE(applyNoteChild(back, backFiles, "mapinfo", "1|2|a&b|m.jpg", tagInfo));
    EXPECT_FALSE(applyNoteChild(back, backFiles, "fontsize", "", tagInfo));   // empty number: ignored
    EXPECT_FALSE(applyNoteChild(back, backFiles, "nosuchfield", "1", tagInfo));
    EXPECT_FALSE(applyNoteChild(back, backFiles, "duedate", "", tagInfo));
    EXPECT_EQ(back.idx(), 7);
    EXPECT_EQ(back.title(), "Tom & Jerry");
    EXPECT_EQ(back.regdate(), 1.5);
    EXPECT_TRUE(back.repeatdayofweek(6));
    EXPECT_EQ(back.status(), -20);
    // Still the value of a fresh note: the empty fontsize above must leave the field alone, not
    // turn it into 0.
    EXPECT_EQ(back.fontsize(), 16);
    EXPECT_EQ(back.tags(), "00000|x");
    EXPECT_EQ(names, "R&D,<b>");
    EXPECT_EQ(backFiles.mapinfo, "1|2|a&b|m.jpg");
}
