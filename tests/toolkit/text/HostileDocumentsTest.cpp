// Documents written to hurt the readers (data/odt_*.odt) and their markup
// counterparts: space elements that expand without end, and a hundred
// thousand distinct picture tags. The readers stay linear and refuse text
// beyond the largest note.

#include "TextTestSupport.h"

#include "toolkit/text/PictureMarks.h"

#include <gtest/gtest.h>

namespace {

TEST(HostileDocuments, SpaceElementsBeyondTheLargestNoteAreRefused)
{
    WiredText w;
    const QString xml = w.text.readOdtContentXml(fixturePath(QStringLiteral("odt_spaces_2m.odt")));
    // Makes sure the fixture was really read; a missing or empty file would otherwise make the
    // refusal below mean nothing.
    ASSERT_GT(xml.size(), 1000000);
    const OdtReadResult r = w.text.getPlainTextFromODTforGoogleDocs(xml);
    EXPECT_FALSE(r.ok);
    // A refusal returns no partial text, so a caller cannot mistake a cut-off note for a whole
    // one.
    EXPECT_TRUE(r.text.isEmpty());
}

TEST(HostileDocuments, SpaceElementsUpToTheCapStillExpand)
{
    WiredText w;
    QString body = QStringLiteral("<text:p>a");
    // 700 elements of 10,000 spaces expand to 7,000,000 characters, which is still within the cap.
    for (int i = 0; i < 700; ++i)
        body += QStringLiteral("<text:s text:c=\"10000\"/>");
    body += QStringLiteral("b</text:p>");
    const OdtReadResult r = w.text.getPlainTextFromODTforGoogleDocs(
        QStringLiteral("<office:document-content><office:body><office:text>") + body
        + QStringLiteral("</office:text></office:body></office:document-content>"));
    ASSERT_TRUE(r.ok);
    // The spaces, the letters "a" and "b", and the break that ends the paragraph.
    EXPECT_EQ(r.text.size(), 7000000 + 2 + 1);
    EXPECT_TRUE(r.text.startsWith(QStringLiteral("a ")));
}

TEST(HostileDocuments, ManyDistinctImageTagsAreTakenOutInOnePass)
{
    WiredText w;
    const QString xml = w.text.readOdtContentXml(fixturePath(QStringLiteral("odt_images_4m.odt")));
    ASSERT_FALSE(xml.isEmpty());
    const OdtReadResult r = w.text.getPlainTextFromODTforGoogleDocs(xml);
    ASSERT_TRUE(r.ok);
    // The sum is compared, so the test does not depend on how the reader divides the pictures
    // between the two results.
    EXPECT_GT(r.paths.size() + r.attachInfo.count(QStringLiteral("IMAGE")), 100000);
    EXPECT_FALSE(r.text.contains(QStringLiteral("draw:image")));
}

TEST(HostileDocuments, ManyDistinctMediaTagsInMarkupAreTakenOutInOnePass)
{
    WiredText w;
    QString markup = QStringLiteral("<en-note><div>start</div>");
    constexpr int kTags = 100000;
    // The number is padded to 32 hexadecimal digits, so each tag differs from the others: 255 ends
    // in "ff" after thirty zeros.
    for (int i = 0; i < kTags; ++i)
        markup += QStringLiteral("<en-media hash=\"%1\" type=\"image/png\"/>").arg(i, 32, 16, QLatin1Char('0'));
    // The same tag again adds no hash but is removed as well.
    markup += QStringLiteral("<en-media hash=\"%1\" type=\"image/png\"/>").arg(0, 32, 16, QLatin1Char('0'));
    markup += QStringLiteral("<div>end</div></en-note>");
    const MarkupReadResult r = w.text.getPlainTextFromHTMLforEvernote(markup);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.hashes.size(), kTags);
    EXPECT_EQ(r.hashes.first(), QStringLiteral("%1").arg(0, 32, 16, QLatin1Char('0')));
    // A repeated tag still has a place in the text, so attachInfo counts 100,001 pictures while
    // the hash list holds 100,000.
    EXPECT_EQ(r.attachInfo.count(QStringLiteral("IMAGE")), kTags + 1);
    EXPECT_EQ(r.text, QStringLiteral("start\nend\n"));
}

TEST(HostileDocuments, TakeOutElementsKeepsEachDistinctValueOnceInOrder)
{
    // The value 1 comes twice and is returned once. The last element has no closing bracket: it is
    // cut from the text, but its value 3 is not reported.
    QString text = QStringLiteral("a<x:i href=\"1\">b<x:i href=\"2\">c<x:i href=\"1\">d<x:i href=\"3\"");
    const QStringList values = takeOutElements(text, QLatin1String("<x:i"), QLatin1String("href"));
    EXPECT_EQ(values, QStringList({"1", "2"}));
    EXPECT_EQ(text, QStringLiteral("abcd"));
}

} // namespace
