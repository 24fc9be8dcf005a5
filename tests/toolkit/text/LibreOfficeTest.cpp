// Real peers: the DOCX we write opened by LibreOffice, and LibreOffice's ODT
// read back by our reader. Skipped when LibreOffice is not installed.

#include "TextTestSupport.h"

#include "TempHome.h"
#include "platform/core/DataHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tries both common command names on the PATH. An empty result is what makes SetUp skip the tests.
QString soffice()
{
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

// Converts input into outDir with a private profile; the converted file's path or empty.
QString convert(const QString& input, const QString& format, const QString& outDir, const QString& profileDir)
{
    QProcess p;
    // The profile is given as a file URL in a temporary directory, which keeps the run apart from
    // a user's own settings and from an instance that is already open.
    p.start(soffice(), {QStringLiteral("-env:UserInstallation=file://") + profileDir, QStringLiteral("--headless"),
                        QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir, input});
    // Waits up to three minutes. The wait also fails if the program could not be started, so that
    // case gives an empty path too.
    if (!p.waitForFinished(180000) || p.exitCode() != 0)
        return QString();
    // A format may carry a filter name after a colon; only the part before it is the file
    // extension.
    const QString ext = format.section(QLatin1Char(':'), 0, 0);
    const QString out = outDir + QLatin1Char('/') + QFileInfo(input).completeBaseName() + QLatin1Char('.') + ext;
    // The file itself is checked as well, so an exit code of zero without any output still counts
    // as a failure.
    return QFile::exists(out) ? out : QString();
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    // The final "-" sends the text to standard output, and UTF-8 is requested because the result
    // is decoded as UTF-8 and holds Korean.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

void keepForViewing(const QString& file, const QString& name)
{
    const QString target = testOutputDir(QStringLiteral("toolkit-text")) + QLatin1Char('/') + name;
    // QFile::copy does not overwrite, so a file left by an earlier run has to go first.
    QFile::remove(target);
    QFile::copy(file, target);
}

class LibreOfficeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so the tests can rely on LibreOffice
        // being there.
        if (soffice().isEmpty())
            GTEST_SKIP() << "LibreOffice (soffice) is not installed: the DOCX/ODT peer test does not run here. "
                            "Install libreoffice-writer to run it.";
        // peerNote writes its pictures into these folders, so they must exist before a test calls
        // it.
        for (const char* sub : {"image", "draw", "map"})
            ASSERT_TRUE(DataHome::ensureDir(DataHome::quiloFolder() + QLatin1Char('/') + QLatin1String(sub)));
    }
    // Declared before w, so the temporary home is in place when w is built and outlives it.
    TempHome home;
    WiredText w;
    FunctionText& f = w.text;
};

// The note of the peer test: Korean, emoji, checkboxes, markup characters, a
// tab, a photo, a drawing and a map, and a weekly to-do's footer.
DocxNoteSource peerNote(const WiredText& w)
{
    const QString quilo = DataHome::quiloFolder();
    writeBytes(quilo + QStringLiteral("/image/photo.jpg"), makeJpeg(400, 300));
    writeBytes(quilo + QStringLiteral("/draw/drawing.jpg"), makeJpeg(200, 200));
    writeBytes(quilo + QStringLiteral("/map/map.jpg"), makeJpeg(300, 200));
    DocxNoteSource n;
    n.text = QStringLiteral("장보기 😀 list\n☑milk & <bread>\n◻eggs \"free range\"\n\tindented\nend");
    // 0x10000 is the checkbox bit; the three lower bits go with the photo, the drawing and the
    // map.
    n.info.setHtml(0x1 | 0x10 | 0x100 | 0x10000);
    // Offsets count UTF-16 units, so the emoji takes two: the first line ends at 11 and the whole
    // text at 60.
    const int afterFirstLine = int(n.text.indexOf(QLatin1Char('\n')));
    const int end = int(n.text.size());
    // The drawing and the map share the end offset, which checks that two pictures at one place
    // keep their order.
    n.attachinfo = QStringLiteral("IMAGE|%1|DRAW|%2|MAP|%2").arg(afterFirstLine).arg(end);
    n.image = QStringLiteral("photo.jpg");
    n.draw = QStringLiteral("drawing.jpg");
    // Latitude, longitude, place name and picture file. The place name does not appear in the
    // kinds string read back from the ODT.
    n.map = QStringLiteral("37.5665|126.978|Seoul|map.jpg");
    n.info.setNotetypeOnly(1);
    n.info.setPriority(3);
    n.info.setTags(QStringLiteral("00001|R&D|00002|집"));
    n.info.setCreatedate(w.date(2013, 1, 5, 9, 0));
    n.info.setNodate(0);
    n.info.setDuedate(w.date(2013, 1, 7, 18, 30));
    n.info.setRepeatmode(1);
    n.info.setRepeatunit(1);
    n.info.setRepeatcount(2);
    n.info.setAlarm(true);
    n.info.setAlarmvalunit(2);
    n.info.setAlarmvalcount(14);
    n.info.setStatus(5);
    return n;
}

TEST_F(LibreOfficeTest, OurDocxOpensAndItsTextMatches)
{
    const DocxNoteSource note = peerNote(w);
    ZipWriter zip;
    const QString docx = f.makeDocxByNote(note, zip);
    ASSERT_FALSE(docx.isEmpty());
    QTemporaryDir out, profile;
    // The converter names its output after the input, so this copy becomes note.pdf in the same
    // directory.
    const QString copy = out.filePath(QStringLiteral("note.docx"));
    ASSERT_TRUE(QFile::copy(docx, copy));
    keepForViewing(docx, QStringLiteral("note.docx"));

    const QString pdf = convert(copy, QStringLiteral("pdf"), out.path(), profile.path());
    ASSERT_FALSE(pdf.isEmpty()) << "LibreOffice did not convert the DOCX";
    keepForViewing(pdf, QStringLiteral("note.pdf"));
    // By now the conversion has shown that the document opens; only the text comparison needs the
    // extra tool.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the PDF opened, its text is not compared.";
    }
    const QString text = pdfText(pdf);
    // Short pieces are searched one by one because the page layout decides where lines break. The
    // values are the formatted ones: 18:30 appears as 6:30 PM and the alarm count 14 as 15.
    for (const char* line : {"장보기", "list", "milk & <bread>", "eggs \"free range\"", "indented", "end",
                             "Priority", "Tags : R&D, 집", "Due date : Jan 7, 2013, 6:30 PM", "Repeat : Weekly,2",
                             "Alarm : Min,15", "Status : InProgress", "Quilo|DRAW", "Quilo|MAP:37.5665,126.978"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
}

TEST_F(LibreOfficeTest, OurDocxThroughLibreOfficeOdtBackToTheNote)
{
    const DocxNoteSource note = peerNote(w);
    ZipWriter zip;
    const QString docx = f.makeDocxByNote(note, zip);
    ASSERT_FALSE(docx.isEmpty());
    QTemporaryDir out, profile;
    const QString copy = out.filePath(QStringLiteral("note.docx"));
    ASSERT_TRUE(QFile::copy(docx, copy));
    const QString odt = convert(copy, QStringLiteral("odt"), out.path(), profile.path());
    ASSERT_FALSE(odt.isEmpty()) << "LibreOffice did not convert the DOCX";

    const OdtReadResult r = f.getPlainTextFromODTforGoogleDocs(f.readOdtContentXml(odt));
    ASSERT_TRUE(r.ok);
    // Each picture stands on a line of its own; a leading tab became the
    // paragraph's indent, which the document keeps as layout, not as text.
    EXPECT_EQ(r.text, QStringLiteral("장보기 😀 list\n\n☑milk & <bread>\n◻eggs \"free range\"\nindented\nend\n\n\n"))
        << QString(r.text).replace(QLatin1Char('\n'), QStringLiteral("\\n")).toStdString();
    EXPECT_EQ(r.paths.size(), 3);
    // The photo moves from 11 to 12 because a break now stands before it. The last two were both
    // at 60: the lost tab and the photo's extra break cancel out, the break after "end" gives 61,
    // and the drawing's own line puts the map at 62.
    EXPECT_EQ(r.attachInfo, QStringLiteral("IMAGE|12|IMAGE|61|IMAGE|62")) << r.attachInfo.toStdString();
    // The number after each kind is an index into the pictures, counted from 0: the drawing is the
    // second and the map the third. The photo needs no entry.
    EXPECT_EQ(r.kinds, QStringLiteral("DRAW|1$MAP|2|37.5665,126.978"));
    ASSERT_TRUE(r.noteInfo.has_value());
    Data_Note expected = note.info;
    // The footer carries tag names without their numbers, so they come back as 00000.
    expected.setTags(QStringLiteral("00000|R&D|00000|집"));
    expected.setHtml(0x10000); // the checkbox bit; the picture bits come from the pictures
    EXPECT_EQ(*r.noteInfo, expected);
    // The pictures in the package are ours, byte for byte where nothing was re-encoded.
    ZipReader pkg;
    ASSERT_TRUE(pkg.open(odt));
    // Each path the reader returned must name an entry of the package, and that entry must decode
    // as a picture.
    for (const QString& p : r.paths) {
        QByteArray data;
        EXPECT_TRUE(pkg.readEntry(p, &data)) << p.toStdString();
        EXPECT_FALSE(QImage::fromData(data).isNull()) << p.toStdString();
    }
}

} // namespace
