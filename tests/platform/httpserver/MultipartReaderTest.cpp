/*
 * Runs MultipartReader over multipart/form-data bodies, whole and in pieces, and checks that the
 * result does not depend on where the pieces are cut. Each run is recorded through the begin and
 * data handlers into a comparable Outcome, and the uncut run is the reference for the others. The
 * tests take a well-formed two-part body and cut, extend or replace it. Reading the boundary from
 * a content type, and stopping from a handler, are checked separately.
 */
#include "platform/httpserver/MultipartReader.h"

#include <gtest/gtest.h>

namespace {

// The three lists run in parallel, one entry per part begun. Comparison includes ok and finished,
// so two runs are equal only if they also accept or refuse alike.
struct Outcome {
    bool ok = false;
    bool finished = false;
    QList<QByteArray> names;
    QList<QByteArray> fileNames;
    QList<QByteArray> contents;
    bool operator==(const Outcome&) const = default;
};

// Feeds body in pieces cut at the given offsets.
Outcome readIn(const QByteArray& boundary, const QByteArray& body, const QList<qsizetype>& cuts)
{
    Outcome o;
    MultipartReader::Handlers h;
    h.begin = [&](const MultipartReader::Part& p) {
        o.names << p.name;
        o.fileNames << p.fileName;
        // The empty entry gives the data handler something to append to, since one part's content
        // may arrive over several calls.
        o.contents << QByteArray();
        return true;
    };
    h.data = [&](const char* d, size_t n) {
        o.contents.last().append(d, qsizetype(n));
        return true;
    };
    MultipartReader r(boundary, h);
    qsizetype at = 0;
    o.ok = true;
    for (qsizetype cut : cuts) {
        // After the first refused piece, the short circuit keeps any later piece from being fed.
        // Cuts must be ascending offsets within body.
        o.ok = o.ok && r.feed(body.constData() + at, size_t(cut - at));
        at = cut;
    }
    o.ok = o.ok && r.feed(body.constData() + at, size_t(body.size() - at));
    o.finished = r.finished();
    return o;
}

const QByteArray kBoundary = "----WebKitFormBoundaryAbC123";

QByteArray browserForm(const QByteArray& fileName, const QByteArray& content)
{
    // The line break before a later boundary belongs to the delimiter, so content "DATA" has to
    // come back as exactly four bytes.
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName
        + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n--" + kBoundary
        + "\r\nContent-Disposition: form-data; name=\"button\"\r\n\r\nSubmit\r\n--" + kBoundary + "--\r\n";
}

} // namespace

TEST(MultipartReaderTest, EveryWayOfCuttingTheBodyReadsTheSame)
{
    // Content that looks like the start of a boundary, line breaks at the edges.
    const QByteArray content = "\r\nab\r\n--" + kBoundary.left(10) + "x\r\n-\r\n--\r\n";
    const QByteArray body = browserForm("C:\\dir\\b.qlb", content);
    const Outcome whole = readIn(kBoundary, body, {});
    ASSERT_TRUE(whole.ok);
    ASSERT_TRUE(whole.finished);
    EXPECT_EQ(whole.names, (QList<QByteArray>{"file", "button"}));
    EXPECT_EQ(whole.fileNames, (QList<QByteArray>{"C:\\dir\\b.qlb", ""}));
    EXPECT_EQ(whole.contents, (QList<QByteArray>{content, "Submit"}));

    for (qsizetype cut = 1; cut < body.size(); ++cut)
        EXPECT_EQ(readIn(kBoundary, body, {cut}), whole) << "cut at " << cut;
    // With every offset as a cut, each feed gets one byte, so a boundary match has to carry over
    // from call to call.
    QList<qsizetype> everyByte;
    for (qsizetype i = 1; i < body.size(); ++i)
        everyByte << i;
    EXPECT_EQ(readIn(kBoundary, body, everyByte), whole);
}

TEST(MultipartReaderTest, MalformedOrCutBodiesAreNotFinished)
{
    const QByteArray good = browserForm("a.qlb", "DATA");
    struct Case {
        const char* what;
        QByteArray body;
        // What feed should report: input that merely stops early is accepted but not finished,
        // while malformed input is refused.
        bool ok;
    };
    // The closing line takes 34 bytes (2 + 28 + 2 + 2), so dropping 20 leaves 14 of them. The
    // first boundary line takes 32, so 40 bytes end just after "Content-".
    const QList<Case> cases = {
        {"cut before the closing boundary", good.left(good.size() - 20), true},
        {"cut inside the part header", good.left(40), true},
        {"no boundary at all", "just some bytes", true},
        {"garbage after a boundary", "--" + kBoundary + "XYZ\r\n\r\n", false},
        {"endless part header", "--" + kBoundary + "\r\n" + QByteArray(20000, 'h'), false},
        {"endless blanks after a boundary", "--" + kBoundary + QByteArray(200, ' ') + "\r\nX: y\r\n\r\nd", false},
    };
    for (const Case& c : cases) {
        const Outcome o = readIn(kBoundary, c.body, {});
        EXPECT_FALSE(o.finished) << c.what;
        EXPECT_EQ(o.ok, c.ok) << c.what;
        QList<qsizetype> everyByte;
        for (qsizetype i = 1; i < c.body.size(); ++i)
            everyByte << i;
        EXPECT_EQ(readIn(kBoundary, c.body, everyByte), o) << c.what << ", fed a byte at a time";
    }
}

TEST(MultipartReaderTest, BlanksBeforeTheLineBreakAfterABoundaryAreSkipped)
{
    QByteArray body = browserForm("a.qlb", "DATA");
    // Offset 30 lies right after the first boundary, before its line break. These 41 blanks must
    // pass, whereas the 200 in the malformed cases are refused.
    body.insert(2 + kBoundary.size(), QByteArray(40, ' ') + "\t");
    const Outcome whole = readIn(kBoundary, body, {});
    EXPECT_TRUE(whole.ok);
    EXPECT_TRUE(whole.finished);
    EXPECT_EQ(whole.contents, (QList<QByteArray>{"DATA", "Submit"}));
    for (qsizetype cut = 1; cut < body.size(); ++cut)
        EXPECT_EQ(readIn(kBoundary, body, {cut}), whole) << "cut at " << cut;
}

TEST(MultipartReaderTest, BoundariesFromContentTypes)
{
    EXPECT_EQ(MultipartReader::boundaryOf("multipart/form-data; boundary=abc"), QByteArray("abc"));
    EXPECT_EQ(MultipartReader::boundaryOf("Multipart/Form-Data; BOUNDARY=\"a b;c\""), QByteArray("a b;c"));
    EXPECT_EQ(MultipartReader::boundaryOf("multipart/form-data; charset=utf-8; boundary=x1; y=2"), QByteArray("x1"));
    EXPECT_TRUE(MultipartReader::boundaryOf("application/x-www-form-urlencoded").isEmpty());
    EXPECT_TRUE(MultipartReader::boundaryOf("multipart/form-data").isEmpty());
    EXPECT_TRUE(MultipartReader::boundaryOf("multipart/form-data; boundary=").isEmpty());
    // The parameter name has to match as a whole, not just at its end.
    EXPECT_TRUE(MultipartReader::boundaryOf("multipart/form-data; xboundary=abc").isEmpty());
}

TEST(MultipartReaderTest, AHandlerCanStopTheReading)
{
    MultipartReader::Handlers h;
    h.data = [](const char*, size_t) { return false; };
    MultipartReader r(kBoundary, h);
    const QByteArray body = browserForm("a.qlb", QByteArray(5000, 'x'));
    EXPECT_FALSE(r.feed(body.constData(), size_t(body.size())));
    EXPECT_FALSE(r.finished());
    // A stop is final: further bytes are refused too.
    EXPECT_FALSE(r.feed("more", 4));
}
