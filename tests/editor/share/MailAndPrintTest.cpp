// Mail and print of a note: the mail builder as a table, the message file
// read back by a MIME parser, the mailto fallback, and a print to a PDF file
// read back with pdftotext.

#include "TempHome.h"

#include "editor/body/AttachmentFiles.h"
#include "editor/share/EmlWriter.h"
#include "editor/share/MailBuilder.h"
#include "editor/share/MailDelivery.h"
#include "editor/share/NotePrinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUrlQuery>

using NoteContent::Attachment;
using NoteContent::Body;

namespace {

// The character that holds an attachment's place in the text. The attachment lists in these tests
// follow the order of these characters.
const QChar OBJ(NoteContent::kObject);
// Four fields between bars: latitude, longitude, address and picture name. The "&" in the address
// is there to test escaping in both the link and the HTML.
const QString kMap = QStringLiteral("37.554722|126.970833|Seoul Station & Plaza|map_100.jpg");

// Photos, drawings and maps all get the same type here, so only the name, such as "IMG_", "draw_"
// or "map_", can tell the builder which kind it has.
Attachment picture(int pos, const QString& name) { return Attachment{Attachment::Type::Picture, pos, name, 0}; }
Attachment box(int pos, bool checked)
{
    return Attachment{checked ? Attachment::Type::Checked : Attachment::Type::Unchecked, pos, QString(), 0};
}

// Text with U+FFFC where "@" stands.
Body body(const QString& pattern, const QList<Attachment>& attachments, const QString& map = {})
{
    // One character replaces one character, so positions counted in the pattern hold in the
    // result: "a@b@c@" has its attachments at 1, 3 and 5.
    Body b;
    b.text = QString(pattern).replace(QLatin1Char('@'), OBJ);
    b.attachments = attachments;
    b.mapInfo = map;
    return b;
}

// Handed to the builder and the printer as their way to find a file, so they read from the same
// folders that writeJpeg fills.
QString pathOf(int kind, const QString& name) { return AttachmentFiles::path(kind, name); }

QStringList names(const MailBuilder::Mail& m)
{
    QStringList out;
    for (const auto& a : m.attachments)
        out << a.name;
    return out;
}

// Puts a real picture where pathOf will look for it. The kind must fit the name, or the later
// lookup goes to another folder.
void writeJpeg(int kind, const QString& name, QColor colour)
{
    QImage pic(320, 200, QImage::Format_RGB32);
    pic.fill(colour);
    QPainter p(&pic);
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(160, 100), 60, 40);
    // The painter must let go of the image before it is saved.
    p.end();
    // A new temporary home has no attachment folders yet, and saving an image does not create
    // them.
    QDir().mkpath(AttachmentFiles::folder(kind));
    ASSERT_TRUE(pic.save(AttachmentFiles::path(kind, name), "JPEG"));
}

// Returns both output channels as one text, so a failed check that prints it also shows the tool's
// own error message. A program that cannot start, or runs longer than 30 seconds, gives the marker
// text, not an empty result.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return QStringLiteral("<did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

} // namespace

TEST(MailBuilder, AttachmentsNumberedInDocumentOrder)
{
    // Must exist before any path is asked for, so that attachment paths do not lead into the
    // user's real home.
    TempHome home;
    // One counter runs over all pictures, whatever their kind, which is why image, map, image
    // become 1, 2 and 3. A name of unknown kind uses up a number without being attached, so the
    // picture after it is image_2. Checkboxes use none.
    const struct {
        const char* what;
        Body b;
        QStringList want;
        int links;
    } cases[] = {
        {"image, map, image", body("a@b@c@", {picture(1, "IMG_1.jpg"), picture(3, "map_100.jpg"), picture(5, "IMG_2.jpg")}, kMap),
         {"image_1.jpg", "map_2.jpg", "image_3.jpg"}, 1},
        {"image, drawing, image", body("@@@", {picture(0, "IMG_1.jpg"), picture(1, "draw_5.jpg"), picture(2, "IMG_2.jpg")}),
         {"image_1.jpg", "draw_2.jpg", "image_3.jpg"}, 0},
        {"checkboxes are not counted", body("@ milk\n@ bread\n@", {box(0, true), box(7, false), picture(14, "IMG_9.jpg")}),
         {"image_1.jpg"}, 0},
        {"a name of no kind is skipped but counted", body("@@", {picture(0, "notes.txt"), picture(1, "IMG_1.jpg")}),
         {"image_2.jpg"}, 0},
        {"a map without its four fields", body("@", {picture(0, "map_100.jpg")}, "37.5|126.9"), {}, 0},
        {"a map without a map value", body("@", {picture(0, "map_100.jpg")}), {}, 0},
        {"no pictures", body("just text", {}), {}, 0},
    };
    for (const auto& c : cases) {
        // No picture file is written in this test: names and numbers come from the note alone, and
        // the builder does not need the files on disk.
        const MailBuilder::Mail m = MailBuilder::build({QStringLiteral("Title"), c.b, {}}, pathOf);
        EXPECT_EQ(names(m), c.want) << c.what;
        // Without four complete map fields the map disappears as a whole, with neither an
        // attachment nor a link, so both columns of the table are checked together.
        EXPECT_EQ(m.html.count(QStringLiteral("maps?q=")), c.links) << c.what;
        // The empty anchor closes the HTML of every mail, including one without pictures.
        EXPECT_TRUE(m.html.endsWith(QStringLiteral("<a href=\"#\"></a>"))) << c.what;
        for (const auto& a : m.attachments)
            EXPECT_EQ(a.mimeType, QStringLiteral("image/jpeg"));
    }
}

TEST(MailBuilder, TextArrivesAsTextWithLineBreaks)
{
    const struct { QString text; QString html; } cases[] = {
        {"<b>&", "&lt;b&gt;&amp;"},
        {"a < b\nc > d", "a &lt; b<br/>c &gt; d"},
        {"Tom & \"Jerry\"", "Tom &amp; &quot;Jerry&quot;"},
        {"한글\n줄", "한글<br/>줄"},
        {"<br/>", "&lt;br/&gt;"},
    };
    // The text must be escaped before line breaks are put in. A typed "<br/>" arrives as visible
    // text, while a newline becomes a real break; in the reverse order the added breaks would be
    // escaped too.
    for (const auto& c : cases) {
        const MailBuilder::Mail m = MailBuilder::build({"S", body(c.text, {}), {}}, {});
        EXPECT_EQ(m.html, c.html + "<a href=\"#\"></a>") << c.text.toStdString();
        // The plain version keeps the typed characters and newlines; only the HTML version is
        // escaped.
        EXPECT_EQ(m.plainText, c.text);
    }
    // Checkboxes become glyphs directly followed by the line's text.
    const MailBuilder::Mail m = MailBuilder::build({"S", body("@milk\n@bread", {box(0, true), box(6, false)}), {}}, {});
    // 0x2611 stands for a checked box and 0x25FB for an unchecked one. No space is added, so
    // "@milk" becomes the glyph followed at once by "milk".
    EXPECT_TRUE(m.html.startsWith(QString(QChar(0x2611)) + "milk<br/>" + QChar(0x25FB) + "bread")) << m.html.toStdString();
}

TEST(MailBuilder, MapLinkEscapesTheAddress)
{
    // The address sits inside the q parameter, where a bare "&" would start a new parameter. It
    // therefore becomes %26, and each space becomes %20.
    const QString url = MailBuilder::mapUrl(kMap);
    EXPECT_TRUE(url.startsWith("http://maps.google.com/maps?q=37.554722,126.970833%20(Seoul%20Station%20%26%20Plaza)"))
        << url.toStdString();
    const QString anchor = MailBuilder::mapAnchor(kMap);
    // The visible text of the link needs HTML escaping instead, so the same "&" becomes "&amp;"
    // here.
    EXPECT_TRUE(anchor.endsWith(">Seoul Station &amp; Plaza</a>")) << anchor.toStdString();
    // Three fields are one too few, and the result is an empty address, not a link with parts
    // missing.
    EXPECT_TRUE(MailBuilder::mapUrl("1|2|3").isEmpty());
    // Without an address the coordinates show.
    EXPECT_TRUE(MailBuilder::mapAnchor("1.5|2.5||m.jpg").endsWith(">1.5,2.5</a>"));
}

TEST(MailBuilder, MailtoCarriesSubjectAndBody)
{
    MailBuilder::Mail m;
    // "&", "=", "%", "#" and "+" each have a meaning in a link. Unless they are encoded, the
    // subject or the body would be cut short or changed on the way.
    m.subject = QStringLiteral("Trip & plans = 100%");
    m.plainText = QStringLiteral("line one\n서울 #1 + more");
    const QUrl url = MailBuilder::mailtoUrl(m);
    ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
    EXPECT_EQ(url.scheme(), "mailto");
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), m.subject);
    // Line breaks in a mailto body are written as CR LF, so the single newline of the note comes
    // back as two characters.
    EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded), QStringLiteral("line one\r\n서울 #1 + more"));
    // The fields have to follow a "?". Without it, "subject=..." would be read as the recipient.
    EXPECT_FALSE(url.toString().contains("mailto:subject="));
}

TEST(MailDelivery, MessageFileOpensInAMimeParserWithThreeJpegs)
{
    TempHome home;
    writeJpeg(NoteContent::KindPhoto, "IMG_1.jpg", QColor(200, 60, 60));
    writeJpeg(NoteContent::KindMap, "map_100.jpg", QColor(60, 200, 60));
    writeJpeg(NoteContent::KindPhoto, "IMG_2.jpg", QColor(60, 60, 200));
    const ShareContent note{QStringLiteral("여행 <plans> & more"),
                            body("Day one <b>&\n@\n@\n@", {picture(19, "IMG_1.jpg"), picture(21, "map_100.jpg"),
                                                          picture(23, "IMG_2.jpg")}, kMap),
                            {}};
    const MailBuilder::Mail mail = MailBuilder::build(note, pathOf);

    // The hooks replace the desktop: opened links are only recorded. Since done is called at once,
    // the outcome in o is filled by the time deliver returns.
    QList<QUrl> opened;
    MailDelivery::Hooks hooks;
    hooks.findMailTool = [] { return QString(); };   // no xdg-email here
    hooks.open = [&](const QUrl& u, MailDelivery::Hooks::Done done) { opened << u; done(true); };
    const QString docs = home.file("Documents");
    MailDelivery::Outcome o;
    // The time is passed in rather than read from the clock, because it becomes part of the file
    // name.
    MailDelivery::deliver(mail, docs, home.file("staging"), QDateTime(QDate(2026, 5, 4), QTime(9, 30), Qt::UTC),
                          [&o](const MailDelivery::Outcome& got) { o = got; }, hooks);
    ASSERT_EQ(o.way, MailDelivery::Outcome::Way::MessageFile) << o.error.toStdString();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(o.path));
    EXPECT_TRUE(o.path.startsWith(docs + "/"));
    EXPECT_TRUE(o.path.endsWith(".eml"));
    // An empty list means that all three pictures were found on disk, which is why they are
    // written as real files above.
    EXPECT_TRUE(o.missing.isEmpty());

    // The checks on the delivery itself have already run, so a machine without python3 skips only
    // the reading of the message.
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const QString out = run(python, {QStringLiteral(VQ_SHARE_TEST_DIR) + "/parse_eml.py", o.path});
    EXPECT_TRUE(out.contains("subject: 여행 <plans> & more")) << out.toStdString();
    EXPECT_TRUE(out.contains("defects: 0")) << out.toStdString();
    // Each attachment must be listed with its type and a size and end in "jpeg". Counting three
    // such lines catches a lost or damaged picture that a name check alone would miss.
    EXPECT_EQ(out.count(QRegularExpression("attachment: \\S+ image/jpeg \\d+ jpeg")), 3) << out.toStdString();
    EXPECT_TRUE(out.contains("attachment: image_1.jpg")) << out.toStdString();
    EXPECT_TRUE(out.contains("attachment: map_2.jpg")) << out.toStdString();
    EXPECT_TRUE(out.contains("attachment: image_3.jpg")) << out.toStdString();
    // The message carries both versions of the text: escaped with breaks as HTML, and as typed in
    // plain text.
    EXPECT_TRUE(out.contains("text: text/html 'Day one &lt;b&gt;&amp;<br/>")) << out.toStdString();
    EXPECT_TRUE(out.contains("text: text/plain 'Day one <b>&")) << out.toStdString();
}

TEST(MailDelivery, MailProgramGetsStagedAttachmentsAsArguments)
{
    TempHome home;
    writeJpeg(NoteContent::KindPhoto, "IMG_1.jpg", QColor(200, 60, 60));
    // A title that would be a command in a shell makes it visible if the subject were ever pasted
    // into a command line.
    const MailBuilder::Mail mail =
        MailBuilder::build({"; rm -rf ~", body("x@", {picture(1, "IMG_1.jpg")}), {}}, pathOf);
    QString program;
    QStringList args;
    MailDelivery::Hooks hooks;
    // Naming a tool selects the mail program path. The run hook takes the call, so nothing at this
    // location is started.
    hooks.findMailTool = [] { return QStringLiteral("/usr/bin/xdg-email"); };
    hooks.run = [&](const QString& p, const QStringList& a, MailDelivery::Hooks::Done done) {
        program = p;
        args = a;
        done(true);
    };
    // Opening a file or link fails here, so the MailProgram result can only come from the run
    // hook.
    hooks.open = [](const QUrl&, MailDelivery::Hooks::Done done) { done(false); };
    MailDelivery::Outcome o;
    MailDelivery::deliver(mail, home.file("Documents"), home.file("staging"), QDateTime::currentDateTimeUtc(),
                          [&o](const MailDelivery::Outcome& got) { o = got; }, hooks);
    EXPECT_EQ(o.way, MailDelivery::Outcome::Way::MailProgram);
    EXPECT_EQ(program, "/usr/bin/xdg-email");
    // The subject is one argument, never a shell line.
    EXPECT_EQ(args.mid(0, 5), (QStringList{"--utf8", "--subject", "; rm -rf ~", "--body", "x"}));
    // Five arguments for the options, subject and body, plus two for one picture. The body "x@" is
    // passed as "x": the placeholder character does not appear in the plain text.
    ASSERT_EQ(args.size(), 7);
    EXPECT_EQ(args[5], "--attach");
    // The copy in the staging folder has the numbered mail name, not the stored IMG_1.jpg, since
    // the recipient sees the name of the attached file.
    EXPECT_EQ(args[6], home.file("staging") + "/image_1.jpg");
    // The copy must still be there after deliver returns, because a mail program may read it
    // later.
    EXPECT_TRUE(QFile::exists(args[6]));
}

TEST(MailDelivery, FallsBackToAMailtoLinkWhenTheFileCannotBeOpened)
{
    TempHome home;
    const MailBuilder::Mail mail = MailBuilder::build({"Hello", body("a & b", {}), {}}, pathOf);
    QList<QUrl> opened;
    MailDelivery::Hooks hooks;
    hooks.findMailTool = [] { return QString(); };
    hooks.open = [&](const QUrl& u, MailDelivery::Hooks::Done done) {
        opened << u;
        // Refuses the message file and accepts the link, which drives delivery through both steps:
        // opened[0] is the file and opened[1] the mailto link.
        done(u.scheme() == "mailto");
    };
    MailDelivery::Outcome o;
    MailDelivery::deliver(mail, home.file("Documents"), home.file("staging"), QDateTime::currentDateTimeUtc(),
                          [&o](const MailDelivery::Outcome& got) { o = got; }, hooks);
    EXPECT_EQ(o.way, MailDelivery::Outcome::Way::MailtoLink);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(QUrlQuery(opened[1]).queryItemValue("body", QUrl::FullyDecoded), "a & b");
    EXPECT_FALSE(o.path.isEmpty());   // the file is there all the same
}

TEST(MailDelivery, MessageFileNamesAreSafeAndFree)
{
    TempHome home;
    const QDateTime t(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const QString dir = home.file("Documents");
    QDir().mkpath(dir);
    // Slashes and the leading dots are dropped, so "../../etc/passwd" becomes "etcpasswd" and the
    // file stays inside dir. The time 03:04:05 is written without colons.
    EXPECT_EQ(MailDelivery::messageFileName(dir, "../../etc/passwd", t), dir + "/etcpasswd 2026-01-02 030405.eml");
    // When nothing of the title is left, "Note" takes its place, so the name never starts with the
    // date alone.
    EXPECT_EQ(MailDelivery::messageFileName(dir, "///", t), dir + "/Note 2026-01-02 030405.eml");
    // Occupies the name just returned. An empty title leads to the same name at the same second,
    // so the next call has to add " 1" instead of overwriting this file.
    QFile f(dir + "/Note 2026-01-02 030405.eml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(MailDelivery::messageFileName(dir, "", t), dir + "/Note 2026-01-02 030405 1.eml");
    EXPECT_EQ(EmlWriter::encodedHeader("plain"), "plain");
    // CR and LF each turn into a space, hence the two spaces. A line break left in the title would
    // begin a new header line in the message.
    EXPECT_EQ(EmlWriter::encodedHeader("a\r\nBcc: x"), "a  Bcc: x");   // no header injection
}

TEST(NotePrinter, PdfOfKoreanTextCheckboxesAndAPicture)
{
    TempHome home;
    writeJpeg(NoteContent::KindPhoto, "IMG_1.jpg", QColor(200, 120, 60));
    ShareContent note;
    note.title = QStringLiteral("장보기 목록");
    // Counted in the text, the two boxes stand at 7 and 11 and the picture at 14, each matching
    // its placeholder.
    note.body = body("장보기 목록\n@우유\n@빵\n@\nFresh bread & milk", {box(7, true), box(11, false), picture(14, "IMG_1.jpg")});
    note.font = QFont();
    note.font.setPointSize(16);   // the system font, as a note with font index 0 has
    EXPECT_EQ(NotePrinter::jobName(note.title), QStringLiteral("Velvet Quilo : 장보기 목록"));

    // The document is checked before printing, so a missing glyph or picture can be told apart
    // from a fault in making or reading the PDF.
    const std::unique_ptr<QTextDocument> doc = NotePrinter::document(note, pathOf);
    EXPECT_TRUE(doc->toPlainText().contains(QString(QChar(0x2611)) + "우유"));
    EXPECT_TRUE(doc->toHtml().contains("<img"));

    const QString pdf = testOutputDir("editor") + "/note_print.pdf";
    // The output folder may still hold a PDF from an earlier run, which could otherwise be read in
    // place of a new one.
    QFile::remove(pdf);
    QString error;
    ASSERT_TRUE(NotePrinter::printToPdf(note, pathOf, pdf, &error)) << error.toStdString();
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // The last "-" sends the text to standard output, and the encoding is set to UTF-8 because
    // run() decodes it that way.
    const QString text = run(pdftotext, {"-enc", "UTF-8", pdf, "-"});
    // The Korean fallback font's space reads back as U+0001 (its text map lacks the space).
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("장보기[ \\x{1}]목록")))) << text.toStdString();
    EXPECT_TRUE(text.contains("우유")) << text.toStdString();
    EXPECT_TRUE(text.contains("빵")) << text.toStdString();
    EXPECT_TRUE(text.contains("Fresh bread & milk")) << text.toStdString();
    const QString info = run(QStandardPaths::findExecutable("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains("Velvet Quilo : 장보기 목록")) << info.toStdString();
    // The listing has one row per embedded picture with "image" in its type column. The heading
    // row does not match, so one hit means a real picture.
    const QString images = run(QStandardPaths::findExecutable("pdfimages"), {"-list", pdf});
    EXPECT_GE(images.count(QRegularExpression(" image ")), 1) << images.toStdString();
}

// The note's font is sized in pixels as the screen draws it: printed, its
// words have the note's size in points and start at the page's left margin.
TEST(NotePrinter, PrintedTextHasTheNotesSizeAtTheLeftMargin)
{
    TempHome home;
    ShareContent note;
    note.title = QStringLiteral("Groceries");
    note.body = body("Groceries\nMilk and bread", {});
    note.font = QFont();
    // Set in pixels, unlike the test above, which uses points. Pixels have no fixed size on paper:
    // at 1200 dots per inch, 20 of them would be only 1.2 points high.
    note.font.setPixelSize(20);
    const QString pdf = testOutputDir("editor") + "/note_print_size.pdf";
    QFile::remove(pdf);
    QString error;
    ASSERT_TRUE(NotePrinter::printToPdf(note, pathOf, pdf, &error)) << error.toStdString();
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // <word xMin="…" yMin="…" xMax="…" yMax="…">Milk</word>, in points.
    const QString boxes = run(pdftotext, {"-bbox", pdf, "-"});
    // Captures the left edge, the top and the bottom of the word, in that order; the right edge is
    // matched but not kept.
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">Milk</word>"));
    const QRegularExpressionMatch m = word.match(boxes);
    ASSERT_TRUE(m.hasMatch()) << boxes.toStdString();
    // Bottom minus top gives the height of the word's box, which follows the line height of the
    // font and so is only near its size. That is why a range is checked and not one number.
    const double height = m.captured(3).toDouble() - m.captured(2).toDouble();
    EXPECT_GT(height, 15.0) << boxes.toStdString();
    EXPECT_LT(height, 30.0) << boxes.toStdString();
    // 160 points are about 2.2 inches, so this allows for a page margin but fails if the text is
    // shifted towards the middle.
    EXPECT_LT(m.captured(1).toDouble(), 160.0) << boxes.toStdString();
}
