// The stored form of a note's content, both ways.

#include "editor/content/NoteContent.h"
#include "toolkit/text/FunctionText.h"

#include <gtest/gtest.h>

using namespace NoteContent;

namespace {

// OBJ holds a place in a body's text, one character for each attachment, picture or checkbox; ON
// and OFF are the characters that stored text has for a checkbox instead.
const QString OBJ = QString(QChar(kObject));
const QString ON = QString(QChar(kChecked));
const QString OFF = QString(QChar(kUnchecked));

// The note row's content columns as a test writes them: attachinfo is KIND|position pairs, image
// and draw are file names joined by "|", and map is one "|"-separated record ending in its file
// name. In html the cases use 0x1 for photos, 0x10 for the map, 0x100 for drawings and 0x10000 for
// checkboxes.
struct Stored {
    QString text, attachinfo, image, draw, map;
    int html = 0;
};

Columns load_and_build(const Stored& s)
{
    // The same html serves twice: on loading its bits decide which columns are read, on saving it
    // is the old value the new bits start from.
    return buildColumns(loadBody(s.text, s.attachinfo, s.image, s.draw, s.map, s.html), s.html);
}

// Makes both sides plain strings that gtest can compare with literals and print readably. A null
// and an empty QString both come out as "", so a test that cares about null has to ask the QString
// itself.
std::string show(const QString& s) { return s.toStdString(); }

} // namespace

TEST(AttachKind, FromFileName)
{
    // Kinds are 1 photo, 2 map, 3 drawing and 0 for no mark, found without regard to case. Where a
    // name holds two marks, img wins over draw ("imgdraw.jpg" is 1) and draw over map
    // ("drawmap.jpg" is 3).
    const struct { const char* name; int kind; } cases[] = {
        {"img_100.jpg", 1}, {"IMG_5.JPG", 1}, {"draw_3.jpg", 3}, {"Map_1.jpg", 2},
        {"imgdraw.jpg", 1}, {"drawmap.jpg", 3}, {"photo.jpg", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typeFromAttachFileName(QString::fromUtf8(c.name)), c.kind) << c.name;
}

// Stored columns -> body -> columns gives the same columns back.
TEST(NoteContentRoundTrip, StoredColumnsComeBackUnchanged)
{
    // Positions count UTF-16 units of the stored text, where a checkbox glyph is one unit and
    // pictures take none. In the checkbox case each line is glyph, three letters and newline, so
    // DRAW|5 stands before the second glyph and IMAGE|10 at the end. The emoji takes two units, so
    // IMAGE|2 is right behind it.
    const struct { const char* what; Stored s; } cases[] = {
        {"photo between ab and cd", {"abcd", "IMAGE|2", "img_1.jpg", "", "", 0x1}},
        {"two photos at one pos", {"abcdef", "IMAGE|3|IMAGE|3", "img_a.jpg|img_b.jpg", "", "", 0x1}},
        {"pictures at start, end and between checkboxes",
         {ON + "one\n" + OFF + "two\n", "IMAGE|0|DRAW|5|IMAGE|10", "img_a.jpg|img_b.jpg", "draw_1.jpg", "",
          0x10101}},
        {"map with drawing and photo",
         {"Trip\n", "IMAGE|0|DRAW|5|MAP|5", "img_1.jpg", "draw_1.jpg", "37.500000|127.000000||map_1.jpg", 0x111}},
        {"checkbox lines only", {"Shop\n" + OFF + "buy milk\n" + ON + "bread", "", "", "", "", 0x10000}},
        {"glyph in mid-line", {"a" + ON + "b", "", "", "", "", 0x10000}},
        {"emoji before a picture", {u"\U0001F600x"_qs, "IMAGE|2", "img_1.jpg", "", "", 0x1}},
        {"plain text", {"hello\nworld\n", "", "", "", "", 0}},
    };
    for (const auto& c : cases) {
        const Columns out = load_and_build(c.s);
        EXPECT_EQ(show(out.text), show(c.s.text)) << c.what;
        EXPECT_EQ(show(out.attachinfo), show(c.s.attachinfo)) << c.what;
        EXPECT_EQ(show(joinNames(out.image)), show(c.s.image)) << c.what;
        EXPECT_EQ(show(joinNames(out.draw)), show(c.s.draw)) << c.what;
        EXPECT_EQ(show(out.map), show(c.s.map)) << c.what;
        EXPECT_EQ(out.html, c.s.html) << c.what;
    }
}

TEST(NoteContentLoad, PlacesPicturesInTheBody)
{
    // Both pictures are stored at 3, but each takes a character in the body, so the second one
    // moves on to 4. Pairs at the same position keep their stored order.
    const Body twoAtThree = loadBody("abcdef", "IMAGE|3|IMAGE|3", "img_a.jpg|img_b.jpg", {}, {}, 0x1);
    EXPECT_EQ(show(twoAtThree.text), show("abc" + OBJ + OBJ + "def"));
    ASSERT_EQ(twoAtThree.attachments.size(), 2);
    EXPECT_EQ(twoAtThree.attachments[0].fileName, "img_a.jpg");
    EXPECT_EQ(twoAtThree.attachments[0].pos, 3);
    EXPECT_EQ(twoAtThree.attachments[1].fileName, "img_b.jpg");
    EXPECT_EQ(twoAtThree.attachments[1].pos, 4);

    // Checkboxes become attachments in place; pictures around them keep their places.
    const Body mixed = loadBody(ON + "one\n" + OFF + "two\n", "IMAGE|0|DRAW|5|IMAGE|10", "img_a.jpg|img_b.jpg",
                                "draw_1.jpg", {}, 0x10101);
    // A picture stored at a checkbox's position goes in front of the checkbox, hence two
    // placeholders at the start of each line and one for the photo at the end.
    EXPECT_EQ(show(mixed.text), show(OBJ + OBJ + "one\n" + OBJ + OBJ + "two\n" + OBJ));
    QStringList order;
    for (const Attachment& a : mixed.attachments)
        order << (a.isCheckbox() ? (a.type == Attachment::Type::Checked ? "on" : "off") : a.fileName);
    EXPECT_EQ(order.join(","), "img_a.jpg,on,draw_1.jpg,off,img_b.jpg");
}

TEST(NoteContentLoad, MissingNamesAndOddPairs)
{
    // Names are given to the pairs of their kind in the order of attachinfo, lined up from the
    // end, and a pair left without a name is dropped. Sorting by position comes after that: with
    // IMAGE|5|IMAGE|1 img_a.jpg gets 5 and img_b.jpg gets 1, so the save writes img_b.jpg first. A
    // position between the two halves of the emoji moves from 1 to 2, behind the pair.
    const struct { const char* what; Stored s; const char* attachinfo; const char* image; } cases[] = {
        // Two IMAGE pairs, one name: only the last pair gets it.
        {"one name for two pairs", {"abcd", "IMAGE|1|IMAGE|3", "img_x.jpg", "", "", 0x1}, "IMAGE|3", "img_x.jpg"},
        {"no names", {"abcd", "IMAGE|1", "", "", "", 0x1}, "", ""},
        {"unknown kind skipped", {"abcd", "SOUND|1|IMAGE|2", "img_x.jpg", "", "", 0x1}, "IMAGE|2", "img_x.jpg"},
        {"one element is not walked", {"abcd", "IMAGE", "img_x.jpg", "", "", 0x1}, "", ""},
        {"pos past the end goes to the end", {"ab", "IMAGE|99", "img_x.jpg", "", "", 0x1}, "IMAGE|2", "img_x.jpg"},
        {"unreadable pos counts as 0", {"ab", "IMAGE|x", "img_x.jpg", "", "", 0x1}, "IMAGE|0", "img_x.jpg"},
        {"pos inside a surrogate pair", {u"\U0001F600x"_qs, "IMAGE|1", "img_x.jpg", "", "", 0x1}, "IMAGE|2",
         "img_x.jpg"},
        {"pairs out of order", {"abcdef", "IMAGE|5|IMAGE|1", "img_a.jpg|img_b.jpg", "", "", 0x1},
         "IMAGE|1|IMAGE|5", "img_b.jpg|img_a.jpg"},
    };
    for (const auto& c : cases) {
        const Columns out = load_and_build(c.s);
        EXPECT_EQ(show(out.attachinfo), c.attachinfo) << c.what;
        EXPECT_EQ(show(joinNames(out.image)), c.image) << c.what;
    }
}

TEST(NoteContentLoad, LegacyNotesAppendPicturesAtTheEnd)
{
    // With an empty attachinfo the names alone place the pictures: photos, then drawings, then the
    // map, behind the text. "Trip\n" has five units, so the save writes each at 5, and from then
    // on the note has pairs of its own.
    const Stored s{"Trip\n", "", "img_a.jpg|img_b.jpg", "draw_1.jpg", "1.0|2.0||map_1.jpg", 0x111};
    const Body body = loadBody(s.text, s.attachinfo, s.image, s.draw, s.map, s.html);
    QStringList order;
    for (const Attachment& a : body.attachments)
        order << a.fileName;
    EXPECT_EQ(order.join(","), "img_a.jpg,img_b.jpg,draw_1.jpg,map_1.jpg");
    const Columns out = buildColumns(body, s.html);
    EXPECT_EQ(show(out.text), "Trip\n");
    EXPECT_EQ(show(out.attachinfo), "IMAGE|5|IMAGE|5|DRAW|5|MAP|5");
    EXPECT_EQ(show(out.map), "1.0|2.0||map_1.jpg");
}

// Names without a kind mark keep the column they were read from.
TEST(NoteContentSave, UnmarkedNamesStayInTheirColumn)
{
    // Neither name has a mark to tell its kind, so the loaded attachment must carry the kind of
    // its column for the save to sort it back.
    const Stored s{"abcd", "IMAGE|1|DRAW|3", "holiday.jpg", "sketch.jpg", "", 0x101};
    const Columns out = load_and_build(s);
    EXPECT_EQ(show(out.attachinfo), "IMAGE|1|DRAW|3");
    EXPECT_EQ(show(joinNames(out.image)), "holiday.jpg");
    EXPECT_EQ(show(joinNames(out.draw)), "sketch.jpg");

    // A picture new to the body is known only by its name: an unmarked one is not written.
    Body body;
    // The placeholder goes along with the unwritten picture, leaving "a" and no stray character in
    // the stored text.
    body.text = "a" + OBJ;
    body.attachments << Attachment{Attachment::Type::Picture, 1, "photo.jpg", KindNone};
    const Columns fresh = buildColumns(body, 0);
    EXPECT_EQ(show(fresh.attachinfo), "");
    EXPECT_EQ(show(fresh.text), "a");
}

TEST(NoteContentSave, HtmlBits)
{
    const struct {
        const char* what;
        Stored s;
        int oldHtml;     // the html the save starts from
        int html;
    } cases[] = {
        {"checkbox bit never cleared", {"plain", "", "", "", "", 0x10000}, 0x10000, 0x10000},
        {"picture bits recomputed", {"ab", "IMAGE|1", "img_1.jpg", "", "", 0x1}, 0x111, 0x1},
        {"nothing left", {"ab", "", "", "", "", 0}, 0x111, 0},
        {"all kinds", {"x", "IMAGE|0|DRAW|1|MAP|1", "img_1.jpg", "draw_1.jpg", "1|2||map_1.jpg", 0x111},
         0x10111, 0x10111},
    };
    // The body is loaded with the row's own html but saved over oldHtml, so a bit can be set there
    // that the body has no picture for. Old 0x111 with one photo shown gives 0x1, while an old
    // 0x10000 stays even though the body has no checkbox.
    for (const auto& c : cases) {
        const Body body = loadBody(c.s.text, c.s.attachinfo, c.s.image, c.s.draw, c.s.map, c.s.html);
        EXPECT_EQ(buildColumns(body, c.oldHtml).html, c.html) << c.what;
    }

    // Columns whose bit is clear are not read.
    const Body noPhotoBit = loadBody("ab", "IMAGE|1", "img_1.jpg", {}, "1|2||map_1.jpg", 0x10);
    // The map's bit is set here, yet the map is not shown either: attachinfo is not empty and has
    // no MAP pair, so nothing is appended as for an older note.
    EXPECT_TRUE(noPhotoBit.attachments.isEmpty());
    EXPECT_EQ(show(noPhotoBit.text), "ab");

    // Glyphs in a note without the checkbox bit are plain characters both ways.
    const Body glyphs = loadBody(OFF + "a", {}, {}, {}, {}, 0);
    EXPECT_TRUE(glyphs.attachments.isEmpty());
    const Columns g = buildColumns(glyphs, 0);
    EXPECT_EQ(show(g.text), show(OFF + "a"));
    EXPECT_EQ(g.html, 0);

    // A checkbox in the body sets the bit.
    Body withBox;
    // A body built by hand needs an attachment for its placeholder, at the placeholder's position;
    // a checkbox has no file name and no kind.
    withBox.text = OBJ + "milk";
    withBox.attachments << Attachment{Attachment::Type::Unchecked, 0, {}, 0};
    const Columns b = buildColumns(withBox, 0);
    EXPECT_EQ(b.html, kHtmlCheckboxes);
    EXPECT_EQ(show(b.text), show(OFF + "milk"));

    // Removing every picture: empty lists, no map, attachinfo "" (the store then leaves the old one).
    const Columns none = buildColumns(loadBody("ab", {}, {}, {}, {}, 0), 0x111);
    EXPECT_TRUE(none.image.isEmpty());
    EXPECT_TRUE(none.draw.isEmpty());
    // Asked of the QString directly, since show() would make null and empty look the same.
    EXPECT_TRUE(none.map.isNull());
    EXPECT_EQ(show(none.attachinfo), "");
}

TEST(NoteContentSave, NoBreakSpacesBecomeSpaces)
{
    // The one at the end becomes a space too and is not trimmed away.
    const Columns out = load_and_build({u"a\u00A0b\u00A0"_qs, "", "", "", "", 0});
    EXPECT_EQ(show(out.text), "a b ");
}

TEST(NoteContentText, TitleSummaryShare)
{
    const Body body = loadBody("Shop\n" + OFF + "milk\n" + ON + "bread", "IMAGE|0", "img_1.jpg", {}, {}, 0x10001);
    // Both texts turn checkboxes back into glyphs and leave the picture's placeholder in; the
    // summary's source also puts a space after each glyph. The title is the first line without the
    // placeholder.
    EXPECT_EQ(show(shareText(body)), show(OBJ + "Shop\n" + OFF + "milk\n" + ON + "bread"));
    EXPECT_EQ(show(summarySource(body)), show(OBJ + "Shop\n" + OFF + " milk\n" + ON + " bread"));
    EXPECT_EQ(show(makeTitle(titleSource(body))), "Shop");

    // A first line of nothing but a picture gives "No title".
    const Body pictureFirst = loadBody("\nTrip", "IMAGE|0", "img_1.jpg", {}, {}, 0x1);
    // The title does not move on to "Trip" in the second line.
    EXPECT_EQ(show(makeTitle(titleSource(pictureFirst))), "No title");

    // Titles are cut at 60 UTF-16 units. The emoji below would take units 60 and 61, so it is left
    // out whole and the title ends at 59.
    EXPECT_EQ(makeTitle(QString(70, QLatin1Char('x'))).size(), 60);
    // 59 units and an emoji: the pair is not cut in half.
    const QString longEmoji = QString(59, QLatin1Char('y')) + u"\U0001F600"_qs;
    EXPECT_EQ(makeTitle(longEmoji), QString(59, QLatin1Char('y')));
}

TEST(NoteContentMap, OldMapWithoutAddress)
{
    // The third part, the address, is emptied and the rest kept. An empty result comes both when
    // there is no address to remove and when the parts are too few, so it does not mean that the
    // note has no map.
    const struct { const char* in; const char* out; } cases[] = {
        {"37.5|127.0|Seoul|map_1.jpg", "37.5|127.0||map_1.jpg"},
        {"37.5|127.0||map_1.jpg", ""},
        {"", ""},
        {"37.5|127.0|Seoul", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(mapWithoutAddress(c.in)), c.out) << c.in;
    // The name is the last part, and a bare name without separators is returned as it is.
    EXPECT_EQ(mapFileName("1|2||map_9.jpg"), "map_9.jpg");
    EXPECT_EQ(mapFileName("map_9.jpg"), "map_9.jpg");
}

// A note written by the markup converter and read back gives the same columns.
TEST(NoteContentMarkup, ThroughTheMarkupConverterAndBack)
{
    const FunctionText text;
    // The ampersand and the angle brackets would be lost or read as markup if either direction
    // failed to escape them, and the two glyphs have to survive as checkboxes.
    const Stored s{"Groceries\n" + OFF + "milk\n" + ON + "eggs & ham\n<tag>", "", "", "", "", 0x10000};
    const Columns before = load_and_build(s);
    const QString markup = "<en-note>" + text.textToHtmlforEvernote(before.text) + "</en-note>";
    const MarkupReadResult read = text.getPlainTextFromHTMLforEvernote(markup);
    ASSERT_TRUE(read.ok);
    // The markup carries the text; the note row keeps its html bits.
    const int html = before.html | (read.hasTodo ? kHtmlCheckboxes : 0);
    const Columns after = buildColumns(loadBody(read.text, read.attachInfo, {}, {}, {}, html), html);
    EXPECT_EQ(show(after.text), show(before.text));
    EXPECT_EQ(after.html, before.html);
    EXPECT_EQ(show(after.attachinfo), "");
}

// Names the body does not show are named again by a save of that body: the
// columns come back as they were stored, and the next load shows the same.
TEST(NoteContentSave, UnshownPicturesStayNamed)
{
    const QString map = QStringLiteral("1.0|2.0||map_1.jpg");
    // Because names line up with pairs from the end, the surplus ones are at the front: three
    // drawings for two pairs leave draw_1.jpg unshown. A clear bit hides a name even if it has a
    // pair, and a set bit without a pair hides it too.
    const struct {
        const char* what;
        Stored s;
        const char* unshown;   // file names, joined by ","
    } cases[] = {
        {"two names, one pair", {"abcd", "IMAGE|2", "img_a.jpg|img_b.jpg", "", "", 0x1}, "img_a.jpg"},
        {"photo bit clear", {"abcd", "IMAGE|2", "img_a.jpg", "", "", 0}, "img_a.jpg"},
        {"drawing bit clear beside a photo", {"abcd", "IMAGE|2", "img_a.jpg", "draw_1.jpg", "", 0x1}, "draw_1.jpg"},
        {"three drawings, two pairs", {"abcd", "DRAW|1|DRAW|3", "", "draw_1.jpg|draw_2.jpg|draw_3.jpg", "", 0x100},
         "draw_1.jpg"},
        {"map without its pair", {"abcd", "IMAGE|2", "img_a.jpg", "", map, 0x11}, "map_1.jpg"},
        {"map bit clear", {"abcd", "", "", "", map, 0}, "map_1.jpg"},
        {"photos without a pair of theirs", {"abcd", "DRAW|1", "img_a.jpg", "draw_1.jpg", "", 0x101}, "img_a.jpg"},
        {"every picture shown", {"abcd", "IMAGE|1|DRAW|2|MAP|3", "img_a.jpg", "draw_1.jpg", map, 0x111}, ""},
        {"older note without attachinfo", {"abcd", "", "img_a.jpg|img_b.jpg", "", map, 0x11}, ""},
    };
    for (const auto& c : cases) {
        const Body body = loadBody(c.s.text, c.s.attachinfo, c.s.image, c.s.draw, c.s.map, c.s.html);
        // Has to be worked out from the body as loaded, with the stored columns and html it came
        // from, before any edit.
        const Unshown unshown = unshownPictures(body, c.s.image, c.s.draw, c.s.map, c.s.html);
        EXPECT_EQ(show(unshown.fileNames().join(",")), c.unshown) << c.what;
        Columns out = buildColumns(body, c.s.html);
        // Runs on finished columns, since buildColumns writes what the body shows. For the photos
        // without a pair that is just the drawing, so both the name and the photo bit of 0x101
        // have to come back here; a bit that was clear stays clear.
        keepUnshown(out, unshown);
        EXPECT_EQ(show(joinNames(out.image)), show(c.s.image)) << c.what;
        EXPECT_EQ(show(joinNames(out.draw)), show(c.s.draw)) << c.what;
        EXPECT_EQ(show(out.map), show(c.s.map)) << c.what;
        EXPECT_EQ(out.html, c.s.html) << c.what;
        // Stands in for the store, which leaves the old attachinfo when a save brings an empty
        // one.
        const Body again = loadBody(out.text, out.attachinfo.isEmpty() ? c.s.attachinfo : out.attachinfo,
                                    joinNames(out.image), joinNames(out.draw), out.map, out.html);
        EXPECT_EQ(again, body) << c.what;
    }

    // A picture put in goes after the unshown names; a map put in takes the
    // unshown one's place (one map per note).
    const Stored s{"abcd", "IMAGE|2", "img_a.jpg|img_b.jpg", "", "9|9||map_old.jpg", 0x1};
    // One pair for two names leaves img_a.jpg unshown, and the clear map bit hides map_old.jpg.
    Body body = loadBody(s.text, s.attachinfo, s.image, s.draw, s.map, s.html);
    const Unshown unshown = unshownPictures(body, s.image, s.draw, s.map, s.html);
    // The loaded body is "ab", a placeholder and "cd", five characters, so the two new
    // placeholders are at 5 and 6.
    body.text += OBJ + OBJ;
    body.attachments << Attachment{Attachment::Type::Picture, 5, "img_c.jpg", KindNone}
                     << Attachment{Attachment::Type::Picture, 6, "map_2.jpg", KindNone};
    // The attachment carries just the file name; the full map record that goes into the column is
    // kept on the body.
    body.mapInfo = map;
    Columns out = buildColumns(body, s.html);
    keepUnshown(out, unshown);
    // The unshown name must stay in front: the next load gives the last two of three names to the
    // two IMAGE pairs, so img_b.jpg and img_c.jpg keep their places.
    EXPECT_EQ(show(joinNames(out.image)), "img_a.jpg|img_b.jpg|img_c.jpg");
    // Stored positions leave out the placeholders before them: body position 5 less one is 4, and
    // 6 less two is 4. The names' marks, img and map, decide the kinds, as both were added with
    // KindNone.
    EXPECT_EQ(show(out.attachinfo), "IMAGE|2|IMAGE|4|MAP|4");
    EXPECT_EQ(show(out.map), show(map));
    // The new map sets the map bit, which was clear in the stored row.
    EXPECT_EQ(out.html, kHtmlPhotos | kHtmlMap);
}
