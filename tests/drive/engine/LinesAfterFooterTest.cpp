// Lines typed into a note's document on Drive come down as lines of their
// own, where they were typed: after the note's info footer (the last line
// this app writes), one or several; before it; or in a document that has no
// footer at all. Nothing is joined to the line before it.

#include "TwoDevicesFixture.h"

#include "toolkit/text/ZipArchive.h"

namespace {

struct LinesCase {
    const char* name;
    const char* beforeFooter;   // paragraphs put just before the footer ("" none)
    const char* atTheEnd;       // paragraphs typed into the empty last one, after the footer ("" none)
    bool dropFooter;            // the footer taken out on Drive
    const char* expected;       // the note's line in the store afterwards (PeerNotes::contents)
};

QString paragraphs(const char* lines)
{
    QString out;
    for (const QString& line : QString::fromUtf8(lines).split(QLatin1Char('|'), Qt::SkipEmptyParts))
        out += QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">") + line + QStringLiteral("</w:t></w:r></w:p>");
    return out;
}

// The DOCX package with its document part changed by edit; empty when it
// cannot be read.
QByteArray withDocument(const QByteArray& docx, const std::function<bool(QString&)>& edit)
{
    ZipReader in;
    if (!in.openData(docx))
        return {};
    ZipWriter out;
    if (!out.createInMemory())
        return {};
    for (const QString& name : in.entryNames()) {
        QByteArray bytes;
        if (!in.readEntry(name, &bytes))
            return {};
        if (name.endsWith(QLatin1String("document.xml"))) {
            QString xml = QString::fromUtf8(bytes);
            if (!edit(xml))
                return {};
            bytes = xml.toUtf8();
        }
        if (!out.addData(bytes, name))
            return {};
    }
    return out.close() ? out.takeData() : QByteArray();
}

class DriveLinesAfterFooterTest : public TwoDevicesTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(DriveLinesAfterFooterTest, TypedLinesComeDownAsTheirOwnLines)
{
    const LinesCase c = GetParam();
    ASSERT_TRUE(PeerNotes::addFolder(QStringLiteral("Work")));
    ASSERT_TRUE(PeerNotes::addNote(QStringLiteral("Work"), QStringLiteral("Fern"), QStringLiteral("Fern body line")));
    ASSERT_EQ(here(), SyncResult::Done);

    std::optional<FakeDriveFile> doc;
    for (const FakeDriveFile& f : fake->files())
        if (f.mimeType == kDriveDocumentMimeType && f.title == QLatin1String("Fern"))
            doc = f;
    ASSERT_TRUE(doc);
    nextMinute();
    doc->content = withDocument(doc->content, [&c](QString& xml) {
        // The footer starts with the blank line written before it; the
        // document ends with an empty paragraph after it.
        const qsizetype footer = xml.indexOf(QLatin1String("<w:p><w:r><w:cr/></w:r></w:p>"));
        const QString last = QStringLiteral("<w:p></w:p></w:body>");
        qsizetype end = xml.lastIndexOf(last);
        if (footer < 0 || end < footer)
            return false;
        if (*c.atTheEnd)
            xml.replace(end, last.size(), paragraphs(c.atTheEnd) + QStringLiteral("</w:body>"));
        if (c.dropFooter)
            xml.remove(footer, end - footer);
        xml.insert(footer, paragraphs(c.beforeFooter));
        return true;
    });
    ASSERT_FALSE(doc->content.isEmpty());
    doc->modifiedDate = QDateTime::fromMSecsSinceEpoch(qint64(Clock::now() * 1000), Qt::UTC);
    fake->addFile(*doc);

    ASSERT_EQ(here(), SyncResult::Done);
    // The note's line, without the line breaks that end its text.
    QString got;
    for (const QString& line : PeerNotes::contents())
        if (line.startsWith(QLatin1String("Work/Fern: ")))
            got = line;
    while (got.endsWith(QLatin1Char('|')))
        got.chop(1);
    EXPECT_EQ(got.toStdString(), std::string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DriveLinesAfterFooterTest,
    ::testing::Values(
        LinesCase{"aLineAfterTheFooter", "", "Service edit Fern later", false,
                  "Work/Fern: Fern body line|Service edit Fern later"},
        LinesCase{"severalLinesAfterTheFooter", "", "One|Two|Four", false, "Work/Fern: Fern body line|One|Two|Four"},
        LinesCase{"aLineBeforeTheFooter", "Service edit Fern later", "", false,
                  "Work/Fern: Fern body line|Service edit Fern later"},
        LinesCase{"noFooter", "", "Service edit Fern later", true, "Work/Fern: Fern body line|Service edit Fern later"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
