// The body's rules apart from the view: attachment file names, stored sizes,
// whole-or-nothing writes, the file ledger, cards, checkbox geometry, taps,
// and the document's checkbox and picture operations.

#include "DiskFull.h"
#include "TempHome.h"

#include "editor/body/AttachmentFiles.h"
#include "editor/body/AttachmentLedger.h"
#include "editor/body/BodyDocument.h"
#include "editor/body/BodyObjects.h"
#include "editor/body/TapRules.h"
#include "platform/core/DataHome.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/appearance/FunctionAppearance.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QFontMetricsF>

using NoteContent::Attachment;
using NoteContent::Body;

namespace {

// Each of the three is a single UTF-16 unit, so swapping a glyph for an embedded object, or back,
// shifts no position after it. OBJ is the object replacement character, which QTextDocument itself
// puts where an inline object stands.
const QString ON = QString(QChar(0x2611));
const QString OFF = QString(QChar(0x25FB));
const QString OBJ = QString(QChar(0xFFFC));

// One flat colour is enough wherever only the size or the presence of the file is checked. The
// disk-full test at the end needs noise instead and builds its own picture.
QImage picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(80, 130, 190));
    return img;
}

} // namespace

// Three saves carry the same second, so the plain name is free only for the first and the later
// ones get _1 and _2. Each save has to succeed before the next, because it is the earlier files
// that make the names clash.
TEST(AttachmentFiles, NamesClashWithinOneSecond)
{
    TempHome home;
    const qint64 T = 1380000000;
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        const AttachmentFiles::SavedPhoto s = AttachmentFiles::savePhoto(picture(40, 30), false, T, 960, 0.7);
        ASSERT_TRUE(s.ok()) << s.error.toStdString();
        names << s.fileName;
    }
    EXPECT_EQ(names, (QStringList{"img_1380000000.jpg", "img_1380000000_1.jpg", "img_1380000000_2.jpg"}));
    for (const QString& n : names)
        EXPECT_TRUE(QFile::exists(AttachmentFiles::path(NoteContent::KindPhoto, n)));
    // One second later nothing clashes, so the name has no suffix even though three files already
    // lie in the folder.
    EXPECT_EQ(AttachmentFiles::newFileName(AttachmentFiles::folder(NoteContent::KindPhoto), "img", T + 1),
              "img_1380000001.jpg");
    // A name that climbs out of the folder gets an empty path rather than a cleaned-up one, so
    // callers have to expect an empty result.
    EXPECT_EQ(AttachmentFiles::path(NoteContent::KindPhoto, "../x.jpg"), QString());
}

TEST(AttachmentFiles, StoredSizeAndQualityFollowTheSetting)
{
    TempHome home;
    // The source picture is 3000 by 2000, so the stored height is two thirds of the width: 1440
    // gives 960, 690 gives 460 and 960 gives 640.
    struct Case {
        int setting;
        QSize stored;
        int quality;   // percent written
    } cases[] = {{1, {1440, 960}, 80}, {2, {690, 460}, 60}, {0, {960, 640}, 70}};
    qint64 T = 1400000000;
    for (const Case& c : cases) {
        // The width and quality getters take no argument and read this global setting, so it has
        // to be set before they are called.
        gSettings.OPT_IMAGEQUALITY = c.setting;
        const int width = FunctionAppearance::getDefaultImageWidth();
        const double q = FunctionAppearance::getDefaultImageQuality();
        // Quality is a fraction held as a double; rounding the percentage keeps a product such as
        // 0.7 * 100 from failing on a tiny binary error.
        EXPECT_EQ(qRound(q * 100), c.quality);
        // T moves on with each save, so every case gets its own name and the size read back
        // belongs to the picture just written.
        const AttachmentFiles::SavedPhoto s = AttachmentFiles::savePhoto(picture(3000, 2000), false, T++, width, q);
        ASSERT_TRUE(s.ok());
        EXPECT_EQ(QImageReader(AttachmentFiles::path(1, s.fileName)).size(), c.stored) << c.setting;
    }
    // The settings block is global and outlives this test. The last row already leaves 0 here;
    // setting it again keeps that true if the rows are reordered.
    gSettings.OPT_IMAGEQUALITY = 0;
    // A narrower library photo keeps its size; the same from the camera is enlarged.
    EXPECT_EQ(AttachmentFiles::storedSize({800, 600}, 960, false), QSize(800, 600));
    // Enlarging keeps the proportions: 600 * 960 / 800 = 720.
    EXPECT_EQ(AttachmentFiles::storedSize({800, 600}, 960, true), QSize(960, 720));
    EXPECT_EQ(AttachmentFiles::storedSize({1001, 333}, 960, false), QSize(960, 319));   // cut, not rounded
}

TEST(AttachmentFiles, AFailedWriteLeavesNoFile)
{
    TempHome home;
    // The photo folder's place is taken by a file: nothing can be written there.
    QDir().mkpath(DataHome::quiloFolder());
    // A plain file called "image" stands where the folder belongs, so the folder cannot be made
    // and savePhoto has to report the failure through its result.
    QFile blocker(DataHome::quiloFolder() + "/image");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const AttachmentFiles::SavedPhoto s = AttachmentFiles::savePhoto(picture(50, 50), false, 1, 960, 0.7);
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(s.error.isEmpty());
    QString error;
    // The second way to fail is a null image with a writable target: the call returns false and
    // must not leave an empty file at the path.
    EXPECT_FALSE(AttachmentFiles::writeJpeg(QImage(), home.file("a.jpg"), 0.7, &error));
    EXPECT_FALSE(QFile::exists(home.file("a.jpg")));
}

TEST(AttachmentLedger, FilesGoOnlyWhenSavedWithoutThem)
{
    TempHome home;
    // Both photos are saved for second 10, so the name clash rule gives them different names and
    // the ledger has two separate files to track.
    const QString a = AttachmentFiles::savePhoto(picture(20, 20), false, 10, 960, 0.7).fileName;
    const QString b = AttachmentFiles::savePhoto(picture(20, 20), false, 10, 960, 0.7).fileName;
    // The thumbnail is an empty file made by hand. It only has to exist, so that its removal
    // together with its photo can be seen.
    QFile thumb(AttachmentFiles::thumbPath(1, a));
    ASSERT_TRUE(thumb.open(QIODevice::WriteOnly));
    thumb.close();
    Body both;
    both.text = OBJ + OBJ;
    both.attachments = {Attachment{Attachment::Type::Picture, 0, a, 1}, Attachment{Attachment::Type::Picture, 1, b, 1}};
    AttachmentLedger ledger;
    // reset takes the body as it was loaded, with both files. settle later compares the saved body
    // with that, deletes the files no longer named in it and returns them.
    ledger.reset(both);
    Body onlyB;
    onlyB.text = OBJ;
    // Photo b moves from position 1 to 0 once a is gone. It must still count as kept, so files are
    // matched by name and not by place in the text.
    onlyB.attachments = {Attachment{Attachment::Type::Picture, 0, b, 1}};
    const auto removed = ledger.settle(onlyB);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().second, a);
    EXPECT_FALSE(QFile::exists(AttachmentFiles::path(1, a)));
    EXPECT_FALSE(QFile::exists(AttachmentFiles::thumbPath(1, a)));
    EXPECT_TRUE(QFile::exists(AttachmentFiles::path(1, b)));
}

TEST(PictureCard, GeometryAndPlaceholders)
{
    TempHome home;
    // QImage::save and QFile::open do not create missing folders, so both have to exist before the
    // files are written.
    QDir().mkpath(AttachmentFiles::folder(1));
    QDir().mkpath(AttachmentFiles::folder(2));
    picture(300, 200).save(AttachmentFiles::path(1, "img_small.jpg"));
    picture(1440, 960).save(AttachmentFiles::path(1, "img_wide.jpg"));
    picture(300, 200).save(AttachmentFiles::path(2, "map_1.jpg"));
    QFile junk(AttachmentFiles::path(2, "map_bad.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    // For a text width of 728 the card is 720 wide and its height is e + 20, where e is the drawn
    // picture height. The 1440 by 960 photo is halved, so e = 480 and the height is 500; with no
    // readable picture e drops out and 20 is left.
    struct Case {
        int kind;
        QString name;
        QSizeF bounds;
        bool empty;
    } cases[] = {
        {1, "img_small.jpg", {720, 220}, false},   // own size: e = 200
        {1, "img_wide.jpg", {720, 500}, false},    // scaled to d = 720: e = 480
        {2, "map_1.jpg", {720, 500}, false},       // a map is always scaled to d
        {2, "map_bad.jpg", {720, 20}, true},       // unreadable map: the empty card, no division
        {2, "map_none.jpg", {720, 20}, true},
        {1, "img_none.jpg", {720, 20}, true},
    };
    for (const Case& c : cases) {
        const PictureCard card = PictureCard::render(c.kind, AttachmentFiles::path(c.kind, c.name), 728);
        EXPECT_EQ(card.bounds, c.bounds) << c.name.toStdString();
        // Measuring from the header alone gives the same place, and decodes nothing.
        const PictureCard measured = PictureCard::measure(c.kind, AttachmentFiles::path(c.kind, c.name), 728);
        EXPECT_EQ(measured.bounds, c.bounds) << c.name.toStdString();
        EXPECT_EQ(measured.empty, c.empty) << c.name.toStdString();
        // A measured card with a picture still waits to be decoded, while an empty one has nothing
        // to decode and counts as rendered at once.
        EXPECT_EQ(measured.isRendered(), c.empty) << c.name.toStdString();
        EXPECT_EQ(card.empty, c.empty) << c.name.toStdString();
        if (!c.empty) {
            // The image is 8 larger than the bounds both ways: bounds of 720 by 220 give an image
            // of 728 by 228.
            EXPECT_EQ(card.image.size(), QSize(728, int(c.bounds.height()) + 8));
        }
    }
}

TEST(CheckboxGeometry, FromTheLineHeight)
{
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so the geometry may be computed in
    // floating point and still match these whole numbers.
    const CheckboxGeometry g = CheckboxGeometry::of(20, 16, 1.0);
    EXPECT_DOUBLE_EQ(g.height, 32);
    EXPECT_DOUBLE_EQ(g.width, 32);
    EXPECT_DOUBLE_EQ(g.lowering, 10);
    EXPECT_DOUBLE_EQ(CheckboxGeometry::of(25, 20, 0.5).width, 20);
}

TEST(TapRules, Table)
{
    using A = TapRules::Action;
    // The box spans x 30 to 60 and y 100 to 125. The point (64, 96) is 4 off on both axes and
    // still toggles, while (66, 110) is 6 to the right and counts as text.
    const QRectF box(30, 100, 30, 25);
    const QRectF boxLine(0, 100, 728, 25);
    // The card spans x 0 to 728 and y 200 to 500. At y = 480 the result depends on x alone: 700
    // opens the menu, 300 is text. The point at x = 740 is past the card but still inside the view
    // width of 768.
    const QRectF card(0, 200, 728, 300);
    struct Case {
        const char* what;
        bool checkbox;
        QPointF p;
        A expected;
    } cases[] = {
        {"inside the box", true, {40, 110}, A::ToggleCheckbox},
        {"within 5 of the box", true, {64, 96}, A::ToggleCheckbox},
        {"beyond 5 of the box", true, {66, 110}, A::Text},
        {"left 10 points", true, {8, 110}, A::Text},
        {"card corner", false, {700, 480}, A::OpenMenu},
        {"card middle", false, {300, 350}, A::OpenPicture},
        {"left margin", false, {30, 350}, A::Text},
        {"right margin", false, {740, 350}, A::Text},
        {"card top", false, {300, 230}, A::Text},
        {"card bottom", false, {300, 480}, A::Text},
    };
    for (const Case& c : cases) {
        TapRules::Tap t;
        t.checkbox = c.checkbox;
        t.point = c.p;
        // A checkbox is smaller than its line, so the tap carries both rectangles; a picture card
        // fills its line and the same rectangle serves for both.
        t.object = c.checkbox ? box : card;
        t.line = c.checkbox ? boxLine : card;
        t.viewWidth = 768;
        EXPECT_EQ(TapRules::classify(t), c.expected) << c.what;
    }
    // The card ends at y = 300 and the menu starts 72 below that. With the last argument true it
    // sits 44 higher, at 328, with the same left edge and size.
    EXPECT_EQ(TapRules::menuRect(QRectF(20, 0, 728, 300), 500, false), QRectF(56, 372, 710, 80));
    EXPECT_EQ(TapRules::menuRect(QRectF(20, 0, 728, 300), 500, true), QRectF(56, 328, 710, 80));
}

class BodyDocumentTest : public ::testing::Test {
protected:
    // The object handler has to be installed before a test fills the document, since the cards are
    // measured and drawn through it.
    void SetUp() override { objects.install(&doc); }
    TempHome home;
    // The order of these members matters: body is built from pointers to doc and objects, so both
    // must be declared before it and are destroyed after it.
    QTextDocument doc;
    BodyObjects objects;
    BodyDocument body{&doc, &objects};
};

TEST_F(BodyDocumentTest, CardsAreDrawnWhenPaintedAndKeepTheirPlace)
{
    QDir().mkpath(AttachmentFiles::folder(1));
    picture(300, 200).save(AttachmentFiles::path(1, "img_a.jpg"));
    picture(1440, 960).save(AttachmentFiles::path(1, "img_b.jpg"));
    Body b;
    b.text = OBJ + "\none\n" + OBJ + "\n";
    b.attachments = {Attachment{Attachment::Type::Picture, 0, "img_a.jpg", 1},
                     Attachment{Attachment::Type::Picture, 6, "img_b.jpg", 1}};
    // The width is set before fill, because the cards get their place from it while the document
    // is being filled.
    objects.setTextWidth(728);
    BodyDocument::fill(&doc, objects, b);
    // The second picture is at 6: the first object, a line break, the three letters of "one" and
    // another break take 0 to 5.
    const QTextCharFormat first = body.objectAt(0), second = body.objectAt(6);
    ASSERT_TRUE(objects.card(first) && objects.card(second));
    EXPECT_FALSE(objects.card(first)->isRendered());   // placed, not yet decoded
    EXPECT_FALSE(objects.card(second)->isRendered());
    doc.setTextWidth(800);
    // The height is taken while no card is decoded. It must stay the same after each painting,
    // otherwise the text would jump as pictures come into view.
    const double height = doc.size().height();

    // Painting only the top: the first card is drawn, the one below waits.
    QImage top(800, 120, QImage::Format_ARGB32_Premultiplied);
    top.fill(Qt::transparent);
    {
        QPainter p(&top);
        // The strip is 120 high and the first card 220, so the strip ends inside the first card
        // and the second is never asked to draw.
        doc.drawContents(&p, QRectF(0, 0, 800, 120));
    }
    ASSERT_TRUE(objects.card(first)->isRendered());
    EXPECT_FALSE(objects.card(second)->isRendered());
    EXPECT_EQ(objects.card(first)->image, PictureCard::render(1, AttachmentFiles::path(1, "img_a.jpg"), 728).image);
    EXPECT_EQ(objects.card(first)->bounds, QSizeF(720, 220));
    EXPECT_EQ(doc.size().height(), height);   // drawing moved nothing

    QImage all(800, int(height), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&all);
        doc.drawContents(&p);
    }
    EXPECT_TRUE(objects.card(second)->isRendered());
    EXPECT_EQ(objects.card(second)->bounds, QSizeF(720, 500));
    EXPECT_EQ(doc.size().height(), height);
}

TEST_F(BodyDocumentTest, GlyphsAndCheckboxesRoundTrip)
{
    const QString text = "List\n" + OFF + "milk " + ON + " mid\n" + ON + "done\n";
    doc.setPlainText(text);
    body.changeCheckCharacterToImage();
    const Body b = body.content({});
    ASSERT_EQ(b.attachments.size(), 3);
    EXPECT_EQ(b.attachments[0].type, Attachment::Type::Unchecked);
    EXPECT_EQ(b.attachments[1].type, Attachment::Type::Checked);
    // The last box is at 17 in the string and in the body alike, since each glyph was replaced by
    // exactly one object.
    EXPECT_EQ(b.attachments[2].pos, text.indexOf(ON + "done"));
    EXPECT_FALSE(body.text().contains(ON));
    EXPECT_EQ(body.changeCheckImageToCharacter(), text);
    // Position 5, just after "List" and its line break, holds the unchecked box. After the toggle
    // the same position reads back as the checked glyph.
    body.toggleCheckbox(5);
    EXPECT_EQ(body.changeCheckImageToCharacter().at(5), ON.at(0));
}

TEST_F(BodyDocumentTest, PictureIndexesFollowTextOrder)
{
    QDir().mkpath(AttachmentFiles::folder(1));
    picture(100, 50).save(AttachmentFiles::path(1, "img_a.jpg"));
    Body b;
    b.text = OBJ + "one\n" + OBJ + "two\n";
    // img_b.jpg is never written to disk. A picture whose file is missing still keeps its place,
    // its name and its index.
    b.attachments = {Attachment{Attachment::Type::Picture, 0, "img_a.jpg", 1},
                     Attachment{Attachment::Type::Picture, 5, "img_b.jpg", 1}};
    BodyDocument::fill(&doc, objects, b);
    EXPECT_EQ(body.content({}), b);
    QTextCursor c(&doc);
    body.insertPicture(c, 0, 1, "img_c.jpg", QTextCharFormat());   // at the very start: index 0
    EXPECT_EQ(body.pictureFileNames(), (QStringList{"img_c.jpg", "img_a.jpg", "img_b.jpg"}));
    // The insertion adds three characters, the picture and two line breaks. The cursor ends at 2,
    // on the empty line between them, and what was at 0 is now at 3.
    EXPECT_EQ(c.position(), 2);
    EXPECT_EQ(body.text().left(4), OBJ + "\n\n" + OBJ);
    // The count leaves out a picture at the position itself: img_a.jpg is at 3, so only img_c.jpg
    // at 0 is counted.
    EXPECT_EQ(body.pictureCountBefore(3), 1);
    EXPECT_EQ(body.picturePos(2), 3 + 5);
    // Indexes run from 0 to 2 with three pictures; one past the end gives -1 instead of a
    // position.
    EXPECT_EQ(body.picturePos(3), -1);
    ASSERT_TRUE(body.deletePicture(1));
    EXPECT_EQ(body.pictureFileNames(), (QStringList{"img_c.jpg", "img_b.jpg"}));
}

// A picture after words on their line is laid out below them (the words keep
// a text line's height), while the text and its positions stay as stored.
TEST_F(BodyDocumentTest, APictureAfterWordsStandsBelowThemAndTheTextStaysAsItIs)
{
    QDir().mkpath(AttachmentFiles::folder(1));
    picture(600, 400).save(AttachmentFiles::path(1, "img_a.jpg"));
    const auto card = [](int pos) { return Attachment{Attachment::Type::Picture, pos, "img_a.jpg", 1}; };
    struct Case {
        const char* what;
        QString text;
        QList<int> pictures;
    };
    const QList<Case> cases = {
        {"at a line's end", "Trip plans" + OBJ + "\n\nmore\n", {10}},
        {"in a line's middle", "Paste" + OBJ + "\n\n here\n", {5}},
        {"two after words", "ab" + OBJ + OBJ + "\n", {2, 3}},
        {"at a line's start", "one\n" + OBJ + "\n\n", {4}},
        {"on the second line", "x\ny" + OBJ + "\n", {3}},
    };
    objects.setTextWidth(728);
    doc.setTextWidth(744);
    const double textLine = QFontMetricsF(doc.defaultFont()).height();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Body b;
        b.text = c.text;
        for (int pos : c.pictures)
            b.attachments << card(pos);
        doc.clear();
        objects.install(&doc);
        BodyDocument::fill(&doc, objects, b);
        EXPECT_EQ(body.content({}), b);
        EXPECT_EQ(body.text(), c.text);
        for (int i = 0; i < c.pictures.size(); ++i) {
            const int pos = body.picturePos(i);
            ASSERT_GE(pos, 0);
            // The document may hold view breaks that the stored text lacks. In "Trip plans" the
            // break takes position 10 and the picture 11, which maps back to 10 in the text.
            EXPECT_EQ(body.toTextPosition(pos), c.pictures[i]);
            const QTextBlock block = doc.findBlock(pos);
            // QTextLayout counts from the start of its block, so the block's position is
            // subtracted from the document position.
            const QTextLine line = block.layout()->lineForTextPosition(pos - block.position());
            EXPECT_EQ(line.textStart(), pos - block.position()) << "the picture starts its line";
            // The line above the first, when there is one in its paragraph, is a line of text.
            if (i == 0 && line.lineNumber() > 0) {
                // The picture is 400 high, so a line shared with it would be many times a text
                // line's height. The factor 1.5 leaves room for small font differences only.
                EXPECT_LT(block.layout()->lineAt(line.lineNumber() - 1).height(), 1.5 * textLine);
            }
        }
        // A copy of it all carries the text, the view's breaks left out.
        QTextCursor all(&doc);
        all.select(QTextCursor::Document);
        EXPECT_EQ(body.selectedFragment(all).toPlainText(), c.text);
        // Its plain text leaves the pictures' marks out.
        EXPECT_EQ(BodyDocument::plainText(body.selectedFragment(all)), QString(c.text).remove(OBJ));
        // Text positions and the document's: the end of the words is before the break.
        EXPECT_EQ(body.toDocumentPosition(c.pictures[0]), body.picturePos(0) - (body.isViewBreakAt(body.picturePos(0) - 1) ? 1 : 0));
    }

    // Taken away with its picture, its break goes too.
    Body b;
    b.text = "Trip plans" + OBJ + "\n\n";
    b.attachments << card(10);
    doc.clear();
    objects.install(&doc);
    BodyDocument::fill(&doc, objects, b);
    // The stored text has 13 characters and the document one more, the view break. Once the
    // picture and the break are gone, 12 remain.
    EXPECT_EQ(body.length(), b.text.size() + 1);
    ASSERT_TRUE(body.deletePicture(0));
    body.placeViewBreaks();
    EXPECT_EQ(body.text(), "Trip plans\n\n");
    EXPECT_EQ(body.length(), 12);
}

// A full disk is told as the file's refusal, never as the image writer's
// "Unknown error", and leaves no file: a small picture (refused at the
// commit) and a large one (refused while written).
TEST(AttachmentFilesWrite, AFullDiskIsToldAsTheFilesRefusal) {
    TempHome home;
    for (int side : {8, 1200}) {
        QImage img(side, side, QImage::Format_RGB32);
        // A xorshift generator fills the picture with noise, which JPEG compresses badly, so the
        // large one makes a big file. The start value is fixed, giving the same pixels each run,
        // and must not be 0, because the generator would then stay at 0.
        quint32 x = 2463534242u;
        for (int y = 0; y < side; ++y)
            for (int i = 0; i < side; ++i) {
                x ^= x << 13; x ^= x >> 17; x ^= x << 5;
                img.setPixel(i, y, x | 0xff000000u);
            }
        const QString path = home.file(QStringLiteral("full.jpg"));
        QString error;
        // It starts as true so that only a false returned by writeJpeg can satisfy the check
        // below.
        bool ok = true;
        {
            // The full disk lasts only as long as this object, so the inner block ends it before
            // the results are checked.
            DiskFull full;
            ok = AttachmentFiles::writeJpeg(img, path, 1.0, &error);
        }
        EXPECT_FALSE(ok) << side;
        EXPECT_EQ(error.toStdString(), std::string(std::strerror(EFBIG))) << side;
        EXPECT_FALSE(QFile::exists(path)) << side;
    }
}
