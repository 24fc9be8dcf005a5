// The download's plain parts: picture kinds and names, attachment columns,
// and the footer's fields with their clamps.
#include "evernote/bodies/NoteDownloadReader.h"

#include "toolkit/dates/FunctionDates.h"

#include "platform/core/Clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace NoteDownload;

namespace {

// classify takes the kind from the marker's second field, so "Other|DRAW" is a drawing just as
// "Quilo|DRAW" is. The match is exact: lower-case "draw", a field too many after DRAW, or a MAP
// with its longitude missing falls back to Photo, as does an empty marker.
TEST(DownloadReader, KindsByMarker)
{
    struct Case {
        QString marker;
        StoredPicture::Kind kind;
        QString latitude, longitude;
    } cases[] = {
        {QString(), StoredPicture::Photo, {}, {}},
        {"Quilo|DRAW", StoredPicture::Drawing, {}, {}},
        {"Other|DRAW", StoredPicture::Drawing, {}, {}},
        {"Quilo|MAP|37.5|127.25", StoredPicture::Map, "37.5", "127.25"},
        {"Quilo|MAP|37.5", StoredPicture::Photo, {}, {}},
        {"Quilo|draw", StoredPicture::Photo, {}, {}},
        {"Quilo|DRAW|x", StoredPicture::Photo, {}, {}},
    };
    for (const auto& c : cases) {
        const StoredPicture p = classify(c.marker);
        EXPECT_EQ(p.kind, c.kind) << c.marker.toStdString();
        // The rows that are not maps expect empty coordinates, so "Quilo|MAP|37.5" must not leave
        // its 37.5 behind in the photo it becomes.
        EXPECT_EQ(p.latitude, c.latitude);
        EXPECT_EQ(p.longitude, c.longitude);
    }
    EXPECT_EQ(filePrefix(StoredPicture::Photo), "img");
    EXPECT_EQ(folderName(StoredPicture::Photo), "image");
    EXPECT_EQ(filePrefix(StoredPicture::Drawing), "draw");
    EXPECT_EQ(filePrefix(StoredPicture::Map), "map");
}

// freePictureName goes by the files in the folder, so the test writes a name before it asks for
// the next. The first name of a second has no number, then come _1 and _2. The prefix is part of
// the name, so "draw" starts without a number although two "img" files exist.
TEST(DownloadReader, NamesInOneSecondCount)
{
    QTemporaryDir dir;
    const QString first = freePictureName(dir.path(), "img", 1781000000);
    EXPECT_EQ(first, "img_1781000000.jpg");
    // The temporary QFile closes at the end of the statement and leaves an empty file, which is
    // enough to take the name.
    QFile(dir.filePath(first)).open(QIODevice::WriteOnly);
    const QString second = freePictureName(dir.path(), "img", 1781000000);
    EXPECT_EQ(second, "img_1781000000_1.jpg");
    QFile(dir.filePath(second)).open(QIODevice::WriteOnly);
    EXPECT_EQ(freePictureName(dir.path(), "img", 1781000000), "img_1781000000_2.jpg");
    EXPECT_EQ(freePictureName(dir.path(), "draw", 1781000000), "draw_1781000000.jpg");
}

// Three hundred names are asked for and written in one folder and one second. The first has no
// number, so the last, at i = 299, ends in _299.
TEST(DownloadReader, ManyNamesInOneSecondAreEachFree)
{
    QTemporaryDir dir;
    QTemporaryDir other;
    QStringList given;
    for (int i = 0; i < 300; ++i) {
        const QString name = freePictureName(dir.path(), "img", 1781000001);
        // The name must be free on disk and also new among those given so far, which would show a
        // count that started again.
        ASSERT_FALSE(QFile::exists(dir.filePath(name))) << name.toStdString();
        ASSERT_FALSE(given.contains(name)) << name.toStdString();
        given << name;
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    }
    EXPECT_EQ(given.last(), "img_1781000001_299.jpg");
    // A name given but never written is given again.
    EXPECT_EQ(freePictureName(dir.path(), "img", 1781000001), "img_1781000001_300.jpg");
    // No file was written since the line above, so the count must stay at 300.
    EXPECT_EQ(freePictureName(dir.path(), "img", 1781000001), "img_1781000001_300.jpg");
    // Another folder, or the next second, starts from the first name.
    EXPECT_EQ(freePictureName(other.path(), "img", 1781000001), "img_1781000001.jpg");
    EXPECT_EQ(freePictureName(dir.path(), "img", 1781000002), "img_1781000002.jpg");
}

// The last field of a StoredPicture is the index of its element in the content, and that index
// picks the position: element 0 gets 3, element 2 gets 9, element 3 gets 12. Element 5 lies past
// the four positions and gets the fallback 40, given as the third argument.
TEST(DownloadReader, ColumnsFollowTheirElements)
{
    const QList<int> positions = mediaPositions("IMAGE|3|IMAGE|7|IMAGE|9|IMAGE|12");
    ASSERT_EQ(positions, (QList<int>{3, 7, 9, 12}));
    // Element 1 was skipped (not a picture): the later ones keep their own places.
    const QList<StoredPicture> stored = {
        {StoredPicture::Photo, "img_1.jpg", {}, {}, 0},
        {StoredPicture::Drawing, "draw_1.jpg", {}, {}, 2},
        {StoredPicture::Map, "map_1.jpg", "37.5", "127.25", 3},
        {StoredPicture::Map, "map_2.jpg", "1", "2", 5},
    };
    const AttachColumns c = columnsFor(stored, positions, 40);
    EXPECT_EQ(c.images, QStringList{"img_1.jpg"});
    EXPECT_EQ(c.draws, QStringList{"draw_1.jpg"});
    // Two maps are stored but the column describes the first one. The field between the longitude
    // and the file name stays empty.
    EXPECT_EQ(c.map, "37.5|127.25||map_1.jpg");
    // Here both maps appear, in stored order, and the position 7 of the skipped element is used by
    // nobody.
    EXPECT_EQ(c.attachinfo, "IMAGE|3|DRAW|9|MAP|12|MAP|40");
}

// rebuildAttachInfo keeps the kinds in their old order, drops the old positions and pairs the
// kinds with the new ones: IMAGE|0|DRAW|2 with 5 and 8 becomes IMAGE|5|DRAW|8. A leading bar in
// the stored value does not shift the pairs.
TEST(DownloadReader, KeptKindsTakeTheNewPositions)
{
    const QList<int> two = {5, 8};
    const QList<int> three = {5, 8, 11};
    EXPECT_EQ(rebuildAttachInfo("IMAGE|0|DRAW|2", two), "IMAGE|5|DRAW|8");
    EXPECT_EQ(rebuildAttachInfo("|IMAGE|0|DRAW|2", two), "IMAGE|5|DRAW|8");
    // Fewer stored kinds than positions: only the pairs both have.
    EXPECT_EQ(rebuildAttachInfo("IMAGE|0|DRAW|2", three), "IMAGE|5|DRAW|8");
    // The other way round: three kinds meet two positions, so MAP has no partner and drops out.
    EXPECT_EQ(rebuildAttachInfo("IMAGE|0|DRAW|2|MAP|4", two), "IMAGE|5|DRAW|8");
    EXPECT_EQ(rebuildAttachInfo(QString(), two), "");
}

// The content is read with the same FunctionText that wrote the footer. In the rows with a picture
// its position is 2, right after "ab". A div holding just the picture, in a note with our footer,
// joins "ab" and "cd", while the last row has no footer and a br inside the div, and gives two
// line breaks.
TEST(DownloadReader, ContentReadsBackAsItWentUp)
{
    const FunctionText text;
    // The hash is 32 hex digits long, the length of an MD5 written in hex, which is what the hash
    // attribute of en-media holds.
    const QString media = QStringLiteral("<en-media hash=\"%1\" type=\"image/jpeg\" border=\"0\"/>")
                              .arg(QString(32, QLatin1Char('a')));
    Data_Note info;
    info.setFontidx(2);
    const QString footer = text.getNoteInfoStr(info, 1);
    struct Case {
        const char* what;
        QString markup;
        QString text;
        QString attachInfo;
    } cases[] = {
        {"our picture block adds no line", "<en-note>ab<div>" + media + "</div>cd" + footer + "</en-note>", "abcd",
         "IMAGE|2"},
        {"a picture at the end stays at the end", "<en-note>ab<div>" + media + "</div>" + footer + "</en-note>", "ab",
         "IMAGE|2"},
        {"without our footer the breaks are text", "<en-note>ab<br/><br/></en-note>", "ab\n\n", ""},
        {"another client's block keeps its lines", "<en-note>ab<div>" + media + "<br/></div>cd</en-note>", "ab\n\ncd",
         "IMAGE|2"},
    };
    for (const Case& c : cases) {
        const MarkupReadResult r = readNoteContent(text, c.markup);
        // Stops at a failed read, as the text and attachment info below would tell nothing then.
        ASSERT_TRUE(r.ok) << c.what;
        EXPECT_EQ(r.text, c.text) << c.what;
        EXPECT_EQ(r.attachInfo, c.attachInfo) << c.what;
    }
}

// Fixes the clock and uses UTC, so registration times and rolled due dates can be compared with
// plain numbers. The clock is shared by the whole process, so TearDown must reset it or the fixed
// time would reach later tests.
class NoteFieldsTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setFixed(1781000000); }
    void TearDown() override { Clock::reset(); }
    FunctionDates dates{QStringLiteral("UTC"), QStringLiteral("en_US")};
};

// The rows sit on both sides of the upper limits: 138, 127 and 17 pass, one more of each turns
// into 0, 16 and 0. A value too high is replaced by the default, not cut to the limit. Negative
// indexes go through unchanged.
TEST_F(NoteFieldsTest, FooterClampsAndCopies)
{
    struct Case {
        int font, size, bg;
        int expFont, expSize, expBg;
    } cases[] = {
        {139, 128, 18, 0, 16, 0},
        {138, 127, 17, 138, 127, 17},
        {-1, 10, -2, -1, 10, -2},
    };
    for (const Case& c : cases) {
        Data_Note footer;
        footer.setFontidx(c.font);
        footer.setFontsize(c.size);
        footer.setBgidx(c.bg);
        footer.setPriority(3);
        footer.setExtratext3("x");
        footer.setTags("00000|home");
        MarkupReadResult parsed;
        parsed.noteInfo = footer;
        edam::Note service;
        service.__set_title("T");
        // The service counts in milliseconds and the note in seconds. The 999 left over shows that
        // the fraction is cut off: rounding would give 1700000001.
        service.__set_created(1700000000999);
        Data_Note note;
        applyNoteFields(note, service, parsed, true, dates, Clock::now());
        EXPECT_EQ(note.fontidx(), c.expFont);
        EXPECT_EQ(note.fontsize(), c.expSize);
        EXPECT_EQ(note.bgidx(), c.expBg);
        EXPECT_EQ(note.priority(), 3);
        EXPECT_EQ(note.extratext3(), "x");
        EXPECT_EQ(note.tags(), "00000|home");
        EXPECT_EQ(note.createdate(), 1700000000.0);
        // The registration date is the time handed in, not the creation time of the service's
        // note.
        EXPECT_EQ(note.regdate(), 1781000000.0);
        EXPECT_EQ(note.title(), "T");
        EXPECT_EQ(note.settitle(), 1);

        // The same footer is applied with the flag set to false, the value for a note that is
        // already in the store. The tags "00000|home" that the new note took above must not
        // replace its own.
        Data_Note existing;
        existing.setTags("00004|work");
        applyNoteFields(existing, service, parsed, false, dates, Clock::now());
        EXPECT_EQ(existing.tags(), "00004|work") << "an existing note keeps its tags";
    }
}

// An empty read result stands for content without our footer. The font and background fields then
// get fixed defaults, while the date and alarm fields stay as a fresh Data_Note has them.
TEST_F(NoteFieldsTest, NoFooter)
{
    edam::Note service;
    service.__set_title("T");
    Data_Note fresh;
    applyNoteFields(fresh, service, MarkupReadResult{}, true, dates, Clock::now());
    EXPECT_EQ(fresh.bgidx(), 0);
    EXPECT_EQ(fresh.fontidx(), 0);
    EXPECT_EQ(fresh.fontsize(), 16);
    EXPECT_EQ(fresh.nodate(), Data_Note().nodate());
    EXPECT_EQ(fresh.alarmvalcount(), Data_Note().alarmvalcount());

    // On an existing note a missing footer treats the fields differently: font index 4 goes back
    // to 0, but priority 2 and note type 1 keep their local values.
    Data_Note local;
    local.setFontidx(4);
    local.setPriority(2);
    local.setNotetypeOnly(1);
    applyNoteFields(local, service, MarkupReadResult{}, false, dates, Clock::now());
    EXPECT_EQ(local.fontidx(), 0);
    EXPECT_EQ(local.priority(), 2);
    EXPECT_EQ(local.notetype(), 1);
}

// The due date is ten days before the fixed time plus one hour, so it has passed. After the roll
// it must lie within the 24 hours from the fixed time. Ten days on from the old date is
// 1781003600, which fits; the old date itself fails the lower bound.
TEST_F(NoteFieldsTest, RepeatingDueDateInThePastRollsOn)
{
    Data_Note footer;
    footer.setNotetypeOnly(1);
    footer.setRepeatmode(1);
    footer.setRepeatunit(0);
    footer.setRepeatcount(1);
    footer.setNodate(0);
    footer.setDuedate(1781000000.0 - 10 * 86400 + 3600);
    MarkupReadResult parsed;
    parsed.noteInfo = footer;
    edam::Note service;
    service.__set_title("T");
    Data_Note note;
    applyNoteFields(note, service, parsed, true, dates, Clock::now());
    // The due date may be absent, so this must stop the test before the lines below dereference
    // it.
    ASSERT_TRUE(note.duedate());
    EXPECT_GE(*note.duedate(), 1781000000.0);
    EXPECT_LT(*note.duedate(), 1781000000.0 + 86400);
}

} // namespace
