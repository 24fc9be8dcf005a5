// The hand-written tag scans must answer exactly what the patterns they stand
// for answer: a table of the shapes that matter, then random texts over a
// small alphabet that keeps producing near-misses.

#include "toolkit/text/TagScan.h"
#include "toolkit/text/TextRegex.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <functional>

using namespace vqtext;

namespace {

// Pairs a pattern and its replacement with the hand-written scan that must give the same result.
struct Scan {
    const char* name;
    QString pattern;
    QString literal;
    std::function<QString(const QString&)> fast;
};

// The replacement stands twice in a row, once as literal for the pattern and once inside the
// lambda, and the two must agree. The first row removes tags, so its literal is empty.
const QList<Scan>& scans()
{
    static const QList<Scan> all = {
        {"tags", QStringLiteral("<.*?>"), QString(), [](const QString& s) { return removeTagsWithinLines(s); }},
        {"self-closed", QStringLiteral("<text:p([^>])*/>"), QStringLiteral("\n"),
         [](const QString& s) { return replaceSelfClosedTags(s, QLatin1String("<text:p"), QStringLiteral("\n")); }},
        {"break", QStringLiteral("<( )*br([^>])*>"), QStringLiteral("\n"),
         [](const QString& s) { return replaceBreakTags(s, QStringLiteral("\n")); }},
        {"div break", QStringLiteral("<div><( )*br([^>])*></div>"), QStringLiteral("\n"),
         [](const QString& s) { return replaceDivWrappedBreakTags(s, QStringLiteral("\n")); }},
    };
    return all;
}

// The regular expression is the reference and the scan is what is tested. ok is checked first,
// because a pattern that fails returns the text unchanged and would make the comparison
// meaningless. A failed ASSERT only leaves this function, not the test that called it.
void expectSameAsPattern(const QString& input)
{
    for (const Scan& scan : scans()) {
        bool ok = true;
        const QString expected = regexReplaceAll(input, scan.pattern, scan.literal, &ok);
        ASSERT_TRUE(ok) << scan.name;
        EXPECT_EQ(scan.fast(input), expected) << scan.name << " on \"" << input.toStdString() << '"';
    }
}

// Up to maxPieces - 1 pieces drawn at random, run together.
QString randomText(QRandomGenerator& rng, const QStringList& pieces, int maxPieces)
{
    QString s;
    // The upper bound is exclusive and the lower is 1, so maxPieces must be above 1. With 24 a
    // text has 1 to 23 pieces.
    const int n = int(rng.bounded(1, maxPieces));
    for (int i = 0; i < n; ++i)
        s += pieces[int(rng.bounded(int(pieces.size())))];
    return s;
}

} // namespace

TEST(TagScan, AnswersAsThePatternOnTheShapesThatMatter)
{
    // The patterns know no tag-name boundary and stop at the first closing bracket. So "<a<b>c>"
    // leaves "c>", "<text:page/>" counts as a self-closed text:p, and "<brx>" counts as a break,
    // while "<text:p/ >" does not match because slash and bracket are apart.
    const char* const cases[] = {
        "",
        "plain text",
        "<b>bold</b> and <i>x</i>",
        "a < b and c > d",
        "open <tag\nnext line> stays",
        "<a<b>c>",
        "x\u2028<y>\u2029<z\u0085>",
        "<text:p/><text:p text:style-name=\"P1\"/><text:p>kept</text:p><text:p >",
        "<text:page/><text:p/ >",
        "<br><br/>< br /><brx><b r><  br clear=\"none\"/>",
        "<div><br/></div><div>< br></div><div><br/><div><div><b/></div>",
        "<div><br></div ><div><br>x</div>",
        "<br", "<", ">", "<text:p", "<div><br",
        "장보기 <en-media hash=\"ab\"/> 😀<br/>",
    };
    for (const char* c : cases)
        expectSameAsPattern(QString::fromUtf8(c));
}

TEST(TagScan, AnswersAsThePatternOnRandomTexts)
{
    // Tags are mostly split into fragments, so whole ones arise only when pieces happen to meet,
    // as with "<", "br" and ">".
    const QStringList pieces = {QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("/"), QStringLiteral(" "),
                                QStringLiteral("\n"), QStringLiteral("br"), QStringLiteral("<div>"),
                                QStringLiteral("</div>"), QStringLiteral("<text:p"), QStringLiteral("x"),
                                QStringLiteral("\r"), QStringLiteral("b")};
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    QRandomGenerator rng(20261213);
    for (int round = 0; round < 3000; ++round) {
        const QString s = randomText(rng, pieces, 24);
        expectSameAsPattern(s);
        // The helper can't end this loop by itself. Stopping here keeps one difference from being
        // reported for thousands of further texts.
        if (HasFailure())
            return;
    }
}

TEST(TagScan, LongUnclosedRunsStayLinear)
{
    // Many openings with no close: each scan must still finish (no time
    // limit guards them) and keep the text.
    const QString s = QStringLiteral("<br<div<<text:p /").repeated(20000);
    EXPECT_EQ(removeTagsWithinLines(s), s);
    EXPECT_EQ(replaceBreakTags(s, QStringLiteral("\n")), s);
    EXPECT_EQ(replaceDivWrappedBreakTags(s, QStringLiteral("\n")), s);
    EXPECT_EQ(replaceSelfClosedTags(s, QLatin1String("<text:p"), QStringLiteral("\n")), s);
}

namespace {

// The line tags replaced one after the other, as the markup reader did it.
QString lineTagsInTurn(const QString& text)
{
    QString s = text;
    // The order of these steps decides the result. The combined forms go first because their parts
    // are replaced further down: "</p></div>" gives one line break here, but would give two if its
    // tags were replaced one by one.
    s.replace(QLatin1String("<div><br/><div>"), QLatin1String("\n\n"));
    s.replace(QLatin1String("<br clear=\"none\"/></div>"), QLatin1String("\n"));
    s.replace(QLatin1String("</p></div>"), QLatin1String("\n"));
    s.replace(QLatin1String("</div>"), QLatin1String("\n"));
    // Runs after "</div>" is gone but before the paragraph tags, and the pattern runs across a
    // '<'. In "<br <p>x></div>" the match therefore swallows "<p>", and the result is a line
    // break, "x>" and another line break.
    s = regexReplaceAll(s, QStringLiteral("<( )*br([^>])*>"), QStringLiteral("\n"));
    s.replace(QLatin1String("<p>"), QLatin1String("\n"));
    s.replace(QLatin1String("</p>"), QLatin1String("\n"));
    return s;
}

} // namespace

TEST(TagScan, LineTagsInOnePassAnswerAsTheReplacementsInTurn)
{
    // In the comment row, "</div>" turns into a line break before the break pattern runs, so the
    // match goes on to the bracket of "-->". What remains is "<!-- " and two line breaks. A single
    // pass that ended the break tag at the bracket of "</div>" would differ.
    const char* const cases[] = {
        "",
        "<div>a</div><div><br/></div><p>b</p></div>",
        "<div><br/><div>x</div></div>",
        "<div><div><br/><div><br/><div>",
        "<br clear=\"none\"/></div><br clear=\"none\"/><br/></div>",
        "</p></div></p></p></div></div>",
        "<br title=\"a>b\"/>c< br >d<brx>e",
        "<br <p>x></div>",                 // a break tag holding a '<'
        "<br <div><br/><div>>",
        "<!-- <br </div> --></div>",
        "<p>1</p><p class=\"x\">2</p>",
        "<br", "<", "</", "</p", "<div><br/><div",
    };
    for (const char* c : cases) {
        const QString s = QString::fromUtf8(c);
        EXPECT_EQ(replaceLineTags(s), lineTagsInTurn(s)) << c;
    }

    // Whole tags are mixed with fragments, so that combined forms turn up often and broken tags
    // still occur.
    const QStringList pieces = {QStringLiteral("<div>"), QStringLiteral("</div>"), QStringLiteral("<br/>"),
                                QStringLiteral("<br clear=\"none\"/>"), QStringLiteral("<p>"), QStringLiteral("</p>"),
                                QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("/"), QStringLiteral(" "),
                                QStringLiteral("br"), QStringLiteral("p"), QStringLiteral("x"), QStringLiteral("\n"),
                                QStringLiteral("<div><br/><div>")};
    QRandomGenerator rng(20261214);
    for (int round = 0; round < 5000; ++round) {
        const QString s = randomText(rng, pieces, 20);
        // Stands in the test body itself, so the first difference ends the loop.
        ASSERT_EQ(replaceLineTags(s), lineTagsInTurn(s)) << s.toStdString();
    }
}

TEST(TagScan, DocumentLineTagsInOnePassAnswerAsTheReplacementsInTurn)
{
    // The longest form is replaced first, so a paragraph holding only a wrapped line break gives
    // one line break. Had the shorter forms gone first, its "</text:p>" would have added a second.
    // An opening "<text:p>" outside that form is left in the text.
    const auto inTurn = [](QString s) {
        s.replace(QLatin1String("<text:p><text:span><text:line-break/></text:span></text:p>"), QLatin1String("\n"));
        s.replace(QLatin1String("<text:span><text:line-break/></text:span>"), QLatin1String("\n"));
        s.replace(QLatin1String("<text:line-break/>"), QLatin1String("\n"));
        s.replace(QLatin1String("<text:tab/>"), QLatin1String("\t"));
        s.replace(QLatin1String("<text:s/>"), QLatin1String(" "));
        s.replace(QLatin1String("</text:p>"), QLatin1String("\n"));
        return s;
    };
    // "<text:s" followed by "/>" makes a complete space tag out of two pieces, while the same
    // start followed by something else is a near-miss that must stay as it is.
    const QStringList pieces = {QStringLiteral("<text:p>"), QStringLiteral("</text:p>"), QStringLiteral("<text:span>"),
                                QStringLiteral("</text:span>"), QStringLiteral("<text:line-break/>"),
                                QStringLiteral("<text:tab/>"), QStringLiteral("<text:s/>"), QStringLiteral("<text:s"),
                                QStringLiteral("<text:"), QStringLiteral("<"), QStringLiteral("/>"), QStringLiteral("x"),
                                QStringLiteral("<text:span><text:line-break/></text:span>")};
    // The whole first paragraph becomes a single line break and the space tag one blank.
    EXPECT_EQ(replaceDocumentLineTags(QStringLiteral("<text:p><text:span><text:line-break/></text:span></text:p>a<text:s/>b")),
              QStringLiteral("\na b"));
    QRandomGenerator rng(20261215);
    for (int round = 0; round < 5000; ++round) {
        const QString s = randomText(rng, pieces, 16);
        ASSERT_EQ(replaceDocumentLineTags(s), inTurn(s)) << s.toStdString();
    }
}
