// An ODT written by LibreOffice (data/note-libreoffice.odt, converted from
// data/note-source.docx, which our DOCX writer made) read back by our reader.

#include "TextTestSupport.h"

#include "toolkit/text/PictureMarks.h"

#include <gtest/gtest.h>

namespace {

// Follows one real package through the whole read. readOdtContentXml takes the XML out of the
// package, getPlainTextFromODTforGoogleDocs turns it into text, picture paths and note fields, and
// ZipReader then fetches each picture from the same file by the path the reader gave.
TEST(OdtFixtureTest, LibreOfficeOdtReadsBackIntoTextPicturesAndFacts)
{
    WiredText w;
    const FunctionText& f = w.text;
    const QString odt = fixturePath(QStringLiteral("note-libreoffice.odt"));
    const QString xml = f.readOdtContentXml(odt);
    ASSERT_FALSE(xml.isEmpty());
    const OdtReadResult r = f.getPlainTextFromODTforGoogleDocs(xml);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.text, QStringLiteral("장보기 😀 list\n\n☑milk & <bread>\n◻eggs \"free range\"\nindented\nend\n\n\n"));
    // The numbers are UTF-16 offsets of the empty lines where the pictures stood. The first line
    // has 11 units, as the emoji takes two, and its line break sits at 11, so the photo is at 12.
    // The last two line breaks of the 63 units are 61 and 62.
    EXPECT_EQ(r.attachInfo, QStringLiteral("IMAGE|12|IMAGE|61|IMAGE|62"));
    // The number after DRAW or MAP is a zero-based index into r.paths. The photo at index 0 gets
    // no entry.
    EXPECT_EQ(r.kinds, QStringLiteral("DRAW|1$MAP|2|37.5665,126.978"));
    EXPECT_TRUE(r.hasCheckbox);
    // Must stop the test here, since pictures[0] to pictures[2] are indexed further down.
    ASSERT_EQ(r.paths.size(), 3);

    ASSERT_TRUE(r.noteInfo.has_value());
    const Data_Note& n = *r.noteInfo;
    EXPECT_EQ(n.notetype(), 1);
    EXPECT_EQ(n.priority(), 3);
    EXPECT_EQ(n.tags(), QStringLiteral("00000|R&D|00000|집"));
    EXPECT_EQ(n.createdate(), w.date(2013, 1, 5, 9, 0));
    EXPECT_EQ(n.duedate(), w.date(2013, 1, 7, 18, 30));
    EXPECT_EQ(n.repeatmode(), 1);
    EXPECT_EQ(n.repeatunit(), 1);
    EXPECT_EQ(n.repeatcount(), 2);
    EXPECT_TRUE(n.alarm());
    EXPECT_EQ(n.alarmvalunit(), 2);
    EXPECT_EQ(n.alarmvalcount(), 14);
    EXPECT_EQ(n.status(), 5);
    EXPECT_EQ(n.html(), 0x10000);

    // The pictures: a 400 x 300 photo, then the drawing and the map, which
    // carry their EXIF markers through LibreOffice.
    ZipReader pkg;
    ASSERT_TRUE(pkg.open(odt));
    QList<QByteArray> pictures;
    for (const QString& p : r.paths) {
        QByteArray data;
        ASSERT_TRUE(pkg.readEntry(p, &data)) << p.toStdString();
        pictures << data;
    }
    EXPECT_EQ(QImage::fromData(pictures[0]).size(), QSize(400, 300));
    EXPECT_EQ(parseExifMarker(f.getImageExifUserComment(pictures[0])).kind, PictureMarker::Photo);
    EXPECT_EQ(parseExifMarker(f.getImageExifUserComment(pictures[1])).kind, PictureMarker::Drawing);
    const PictureMarker map = parseExifMarker(f.getImageExifUserComment(pictures[2]));
    EXPECT_EQ(map.kind, PictureMarker::Map);
    EXPECT_EQ(map.latitude, QStringLiteral("37.5665"));
}

} // namespace
