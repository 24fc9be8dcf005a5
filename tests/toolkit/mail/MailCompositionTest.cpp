#include "toolkit/mail/MailComposition.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

struct BodyCase {
    const char* html;
    const char* plain;
};

// Line breaks become new lines, a link keeps its address, tags go and the
// entities are read.
TEST(MailComposition, PlainBodyReadsTheHtml)
{
    const BodyCase cases[] = {
        {"one<br/>two<BR>three<br />four", "one\ntwo\nthree\nfour"},
        {"see <a href=\"https://x.example/a?b=1\">here</a>", "see  https://x.example/a?b=1"},
        {"<b>bold</b> &amp; &lt;plain&gt; &quot;q&quot;", "bold & <plain> \"q\""},
        {"", ""},
    };
    for (const BodyCase& c : cases)
        EXPECT_EQ(MailComposition::plainBody(QString::fromUtf8(c.html)), QString::fromUtf8(c.plain)) << c.html;
}

// Every part is percent-encoded: "&", "?" and "#" in a subject or body never
// start another field, and an empty part is left out.
TEST(MailComposition, MailtoCarriesEachPartWhole)
{
    const QUrl full = MailComposition::mailtoUrl({"Q&A? #1 여행", "a & b<br/>c=d", "a@b.example"});
    ASSERT_TRUE(full.isValid());
    EXPECT_EQ(full.scheme(), "mailto");
    EXPECT_EQ(full.path(), "a@b.example");
    const QUrlQuery q(full);
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), QStringLiteral("Q&A? #1 여행"));
    EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded), "a & b\nc=d");
    EXPECT_EQ(q.queryItems().size(), 2);

    const QUrl bare = MailComposition::mailtoUrl({"", "", ""});
    ASSERT_TRUE(bare.isValid());
    EXPECT_EQ(bare.toString(), "mailto:");
    const QUrl subjectOnly = MailComposition::mailtoUrl({"hi", "", ""});
    EXPECT_EQ(subjectOnly.toString(QUrl::FullyEncoded), "mailto:?subject=hi");
}

} // namespace
