// Pictures another device put into a note's document stay as that device
// put them when this device changes the note: a picture kept here smaller
// than the document holds it goes back as the document's own copy, and only a
// picture added, removed or redrawn here changes the document's.

#include "FakeConverter.h"
#include "TwoDevicesFixture.h"

#include "drive/units/GoogleUnitErrors.h"
#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "store/DBAccess.h"
#include "toolkit/text/FunctionText.h"
#include "toolkit/text/PictureMarks.h"
#include "toolkit/text/PictureOrigin.h"
#include "toolkit/text/ZipArchive.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Draws a white ellipse outline on a flat colour and encodes it with the format given. Callers
// vary size, colour and format, so each picture has bytes of its own and can be found again in a
// package by its content alone.
QByteArray picture(int width, int height, const QColor& colour, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::white);
    p.drawEllipse(QRect(width / 8, height / 8, width / 2, height / 2));
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

// A file that cannot be opened reads as empty bytes, the same as an empty file, so a missing
// picture shows up later as a mismatch and not as an error here.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the folders on the way, replaces what the file held, and is true only when every byte was
// taken. Truncating matters when a picture is saved over a longer one: no tail of the old bytes
// may stay behind.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A word-processing package as another program writes it: a line of text,
// then each picture in a paragraph of its own, the drawing followed by its
// marker line.
QByteArray otherDevicesDocument(const QList<QPair<QString, QByteArray>>& pictures, const QString& drawingName)
{
    QString body = QStringLiteral("<w:p><w:r><w:t>pictures</w:t></w:r></w:p>");
    QString rels;
    int n = 0;
    for (const auto& [name, bytes] : pictures) {
        // Numbered from 1. The same number goes into the drawing's r:embed and into the
        // relationship's Id, which is the only link between a paragraph and its media file: the
        // first picture is rId1 in both parts.
        ++n;
        body += QStringLiteral("<w:p><w:r><w:drawing><a:graphic><a:graphicData><a:blip r:embed=\"rId%1\"/>"
                               "</a:graphicData></a:graphic></w:drawing></w:r></w:p>")
                    .arg(n);
        // Only the picture of this name gets the marker line after it. A caller without a drawing
        // passes an empty name, which matches no picture.
        if (name == drawingName)
            body += QStringLiteral("<w:p><w:r><w:t>Quilo|DRAW</w:t></w:r></w:p>");
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                               "relationships/image\" Target=\"media/%2\"/>")
                    .arg(n)
                    .arg(name);
    }
    const QString document = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
        " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>%1</w:body></w:document>")
                                 .arg(body);
    const QString relations = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">%1</Relationships>")
                                  .arg(rels);
    ZipWriter zip;
    // Each step runs only if those before it worked, so the first failure stops the adding and the
    // caller gets an empty array, which both fixtures assert against.
    bool ok = zip.createInMemory() && zip.addData(document.toUtf8(), QStringLiteral("word/document.xml"))
        && zip.addData(relations.toUtf8(), QStringLiteral("word/_rels/document.xml.rels"));
    for (const auto& [name, bytes] : pictures)
        ok = ok && zip.addData(bytes, QStringLiteral("word/media/") + name);
    // close() stands first so that the archive is closed even when an entry failed; the other way
    // round, a false `ok` would skip it. The data is taken only after closing.
    ok = zip.close() && ok;
    return ok ? zip.takeData() : QByteArray();
}

// The pictures a package holds, sorted.
std::vector<QByteArray> picturesIn(const QByteArray& docx)
{
    std::vector<QByteArray> out;
    ZipReader zip;
    // A package that cannot be opened gives no pictures, so a comparison against a list that
    // expects some fails.
    if (!zip.openData(docx))
        return out;
    // Entries are chosen by their ending, in lower case, wherever they lie in the package. The
    // names are then dropped, so a picture that comes back under another name still counts as the
    // same one if its bytes are the same.
    for (const QString& name : zip.entryNames()) {
        if (!name.endsWith(QLatin1String(".jpg")) && !name.endsWith(QLatin1String(".png")))
            continue;
        QByteArray bytes;
        if (zip.readEntry(name, &bytes))
            out.push_back(bytes);
    }
    // The order of entries in the package is not under test. Callers sort their expected list the
    // same way before comparing; copies are kept, so a picture sent twice makes the lists differ.
    std::sort(out.begin(), out.end());
    return out;
}

// What this device does to the note between the run that brings the pictures and the run that
// sends the change.
enum class Here { Nothing, TextEdited, PictureAdded, PictureRemoved, DrawingRedrawn };

struct Case {
    const char* name;
    Here here;
};

// The fixture leaves the note synced with a document another device has rewritten: a first run
// makes the document, its content is replaced on the fake drive, and a second run brings the three
// pictures here. The tests start from that state.
class DriveServicePicturesTest : public TwoDevicesTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        TwoDevicesTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here or the set-up would go on without its ground.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(PeerNotes::addFolder(QStringLiteral("Work")));
        ASSERT_TRUE(PeerNotes::addNote(QStringLiteral("Work"), QStringLiteral("Pics"), QStringLiteral("pictures")));
        // This run puts the new note on the drive; without it there would be no document for the
        // search below to find.
        ASSERT_EQ(here(), SyncResult::Done);

        // Wider than pictures are kept here; a PNG; a drawing.
        large = picture(1200, 1000, QColor(200, 40, 40), "JPEG");
        small = picture(200, 200, QColor(40, 200, 40), "PNG");
        // The drawing carries its marker in the EXIF user comment as well as in the line after it
        // in the document, so the bytes expected later are those with the marker in them.
        drawing = FunctionText().setExifUserCommentWithImageData(picture(120, 90, QColor(40, 40, 200), "JPEG"),
                                                                  drawingExifMarker());
        ASSERT_FALSE(drawing.isEmpty());
        // This takes a copy of the drive's file. Changing `doc` alone does not touch the drive;
        // the addFile() below hands the changed copy back.
        for (const FakeDriveFile& f : fake->files())
            if (f.mimeType == kDriveDocumentMimeType && f.title == QLatin1String("Pics"))
                doc = f;
        ASSERT_TRUE(doc);
        // The clock moves before the document is stamped, so the other device's change is later
        // than the run that made the document.
        nextMinute();
        doc->content = otherDevicesDocument({{QStringLiteral("large.jpg"), large},
                                             {QStringLiteral("small.png"), small},
                                             {QStringLiteral("drawing.jpg"), drawing}},
                                            QStringLiteral("drawing.jpg"));
        ASSERT_FALSE(doc->content.isEmpty());
        // Clock::now() counts in seconds and the date is made from milliseconds, hence the factor
        // of 1000.
        doc->modifiedDate = QDateTime::fromMSecsSinceEpoch(qint64(Clock::now() * 1000), Qt::UTC);
        fake->addFile(*doc);
        ASSERT_EQ(here(), SyncResult::Done);
        idx = PeerNotes::noteIdx(QStringLiteral("Pics"));
        ASSERT_GT(idx, 0);
    }

    // Asks the drive for the document as it is now, by id. The copy in `doc` still holds what the
    // set-up wrote, so reading that would compare the test with itself. A document that is gone
    // gives an empty list.
    std::vector<QByteArray> documentPictures() const
    {
        const std::optional<FakeDriveFile> now = fake->file(doc->id);
        return now ? picturesIn(now->content) : std::vector<QByteArray>();
    }
    // Written here as the editor writes it: the note's time moves on.
    void touch()
    {
        // Read afresh, since the tests change the attachment columns just before calling this; a
        // copy taken earlier would still hold the old ones.
        std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(idx);
        ASSERT_TRUE(n);
        n->setRegdate(Clock::now());
        ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*n, false));
    }
    QString imagePath(const QString& name) const { return DataHome::quiloFolder() + "/image/" + name; }
    QString drawPath(const QString& name) const { return DataHome::quiloFolder() + "/draw/" + name; }

    // The document as the set-up left it; after that only its id is used.
    std::optional<FakeDriveFile> doc;
    int idx = -1;
    // The bytes the other device wrote, kept to be compared byte for byte with what the document
    // holds after the runs.
    QByteArray large, small, drawing;
};

TEST_P(DriveServicePicturesTest, DocumentKeepsWhatWasNotChangedHere)
{
    // The column holds file names joined by '|'. Skipping empty parts makes an empty column an
    // empty list and not a list of one empty name.
    const QStringList photos = gDBAccess->getNoteAttachImage(idx).split('|', Qt::SkipEmptyParts);
    const QStringList drawings = gDBAccess->getNoteAttachDraw(idx).split('|', Qt::SkipEmptyParts);
    ASSERT_EQ(photos.size(), 2) << gDBAccess->getNoteAttachInfo(idx).toStdString();
    // Drawings have a column of their own: of the three pictures in the document, two land among
    // the photos and the one with the marker here.
    ASSERT_EQ(drawings.size(), 1);
    // The large picture is kept here smaller than it came.
    ASSERT_EQ(QImage(imagePath(photos.at(0))).width(), 960);

    // Starts as the document's own pictures, and each case below changes only the entry it
    // touches. The large one is expected at its full 1200 pixels although the file kept here is
    // 960 wide, so sending the local file would fail the comparison.
    std::vector<QByteArray> expected = {large, small, drawing};
    bool redrawn = false;
    // Puts the change later than the run that brought the pictures.
    nextMinute();
    switch (GetParam().here) {
    case Here::Nothing:
        break;
    case Here::TextEdited:
        ASSERT_TRUE(PeerNotes::editNote(QStringLiteral("Pics"),
                                        gDBAccess->getNoteTextByIdx(idx) + QStringLiteral(" and a few words")));
        break;
    // Adding a picture takes four steps: the file, its name in the image column, its pair in the
    // attachinfo, and the note's new time.
    case Here::PictureAdded: {
        const QByteArray added = picture(64, 48, QColor(120, 120, 0), "JPEG");
        ASSERT_TRUE(writeFile(imagePath("img_added.jpg"), added));
        ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray(photos + QStringList{"img_added.jpg"}, idx, false));
        // The attachinfo is a row of pairs, a kind and a position. The new pair points at the end
        // of the text: for a text of 8 characters, "|IMAGE|8" is appended. It comes last, as the
        // name does in the image column.
        ASSERT_TRUE(gDBAccess->updateNoteAttachInfo(
            gDBAccess->getNoteAttachInfo(idx)
                + QStringLiteral("|IMAGE|%1").arg(gDBAccess->getNoteTextByIdx(idx).size()),
            idx, false));
        touch();
        expected.push_back(added);
        break;
    }
    case Here::PictureRemoved: {
        // The small picture: the second photo and its attachinfo pair.
        QStringList info = gDBAccess->getNoteAttachInfo(idx).split('|');
        // Three pictures with two fields each make six fields. The second picture's pair is at
        // indexes 2 and 3, and both must go together, or the fields after them would be read out
        // of step.
        ASSERT_EQ(info.size(), 6);
        ASSERT_EQ(info.at(2), "IMAGE");
        info.remove(2, 2);
        ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({photos.at(0)}, idx, false));
        ASSERT_TRUE(gDBAccess->updateNoteAttachInfo(info.join('|'), idx, false));
        QFile::remove(imagePath(photos.at(1)));
        touch();
        // `small` was put into the list above and no case has taken it out, so the search finds it
        // and the erase has a valid place.
        expected.erase(std::find(expected.begin(), expected.end(), small));
        break;
    }
    case Here::DrawingRedrawn:
        // Saved over the same file, as the drawing screen does.
        ASSERT_TRUE(writeFile(drawPath(drawings.at(0)), picture(120, 90, QColor(0, 160, 160), "JPEG")));
        touch();
        expected.erase(std::find(expected.begin(), expected.end(), drawing));
        // The new bytes cannot be added to the list yet: the file just written has no marker, and
        // the run writes it in. They are read from the file after that run.
        redrawn = true;
        break;
    }

    // This run sends the change; the next ones, with another edit between,
    // keep what the document then holds.
    ASSERT_EQ(here(), SyncResult::Done);
    if (redrawn)   // it goes up as the file is, with its marker written in
        expected.push_back(readFile(drawPath(drawings.at(0))));
    // Sorted only now, when the list is complete, to match the order documentPictures() gives.
    std::sort(expected.begin(), expected.end());
    // Compared inside EXPECT_TRUE so that a failure does not print the pictures' bytes.
    EXPECT_TRUE(documentPictures() == expected) << "after the first run";
    nextMinute();
    // Only the text changes, which makes the document be written again. `expected` stays as it
    // was, so a picture swapped for its local copy at this second sending would show.
    ASSERT_TRUE(PeerNotes::editNote(QStringLiteral("Pics"), gDBAccess->getNoteTextByIdx(idx) + QStringLiteral(" again")));
    ASSERT_EQ(here(), SyncResult::Done);
    // One more run with nothing changed here; it must leave the pictures alone too.
    ASSERT_EQ(here(), SyncResult::Done);
    EXPECT_TRUE(documentPictures() == expected) << "after more runs";
}

// The names become the ends of the test names, so they must be distinct and free of spaces and
// punctuation.
const Case kCases[] = {
    {"NothingHere", Here::Nothing},
    {"TextEdited", Here::TextEdited},
    {"PictureAdded", Here::PictureAdded},
    {"PictureRemoved", Here::PictureRemoved},
    {"DrawingRedrawn", Here::DrawingRedrawn},
};

INSTANTIATE_TEST_SUITE_P(Here, DriveServicePicturesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace

// ---- Another client's large photos -----------------------------------------
// A note from another client holding photos far above the document bound:
// kept here small, they go back as the drive holds them, and a change made
// here (its text, a move, a tick, a picture added or removed) still reaches
// the drive, since the bound is on what this device puts in. When the
// drive's copies cannot be read, the change waits, told in words about the
// pictures, and nothing smaller replaces them.

namespace {

// A JPEG of random noise of about `bytes` (within 5 %): noise does not
// compress, so a few megabytes come from modest dimensions. Made once a size.
QByteArray noisePhoto(qint64 bytes, quint32 seed)
{
    // Encoding noise of this size is slow and the same photos serve many rows, so each result is
    // kept for the life of the process under its size and seed.
    static std::map<std::pair<qint64, quint32>, QByteArray> made;
    const auto key = std::make_pair(bytes, seed);
    if (const auto it = made.find(key); it != made.end())
        return it->second;
    // The generator starts from the same seed at every call, so the bytes depend only on the width
    // and the seed, and a photo can be made again alike.
    auto encode = [seed](int width) {
        QImage image(width, width * 3 / 4, QImage::Format_RGB32);
        QRandomGenerator random(seed);
        for (int y = 0; y < image.height(); ++y) {
            // RGB32 holds one 32-bit value a pixel, so a scan line can be filled as an array of
            // quint32: the top byte is set to ff and the lower 24 bits are random.
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = 0xff000000u | (random.generate() & 0xffffffu);
        }
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 95);
        return out;
    };
    int width = 1200;
    QByteArray out = encode(width);
    // At most four corrections, ending early once the size is within 5 % of the one asked for. If
    // the fourth still misses, its result is used as it is.
    for (int i = 0; i < 4 && std::abs(double(out.size()) / double(bytes) - 1.0) > 0.05; ++i) {
        // The size of noise grows with the area, so the width is scaled by the square root of the
        // ratio. If 1200 pixels gave 2,000,000 bytes and 3,500,000 were wanted, the ratio is 1.75,
        // its root about 1.323, and the next width 1587.
        width = int(width * std::sqrt(double(bytes) / double(out.size())));
        out = encode(width);
    }
    made[key] = out;
    return out;
}

// bigRowName() uses these values as indexes into its list of names, so the order here and there
// has to be the same.
enum class Photos { OneOf3_5MB, OneOf1_5MB, TwoOf1_2MB, OnePng };
// Also an index into a list in bigRowName(); a new change needs its name there at the same place.
enum class Change { TextEdited, Moved, Ticked, PictureAdded, PictureRemoved };

using BigRow = std::tuple<Photos, Change, bool>;   // the export readable

QList<QPair<QString, QByteArray>> photosOf(Photos photos)
{
    switch (photos) {
    case Photos::OneOf3_5MB:
        return {{QStringLiteral("photo.jpg"), noisePhoto(3'500'000, 1)}};
    case Photos::OneOf1_5MB:
        return {{QStringLiteral("photo.jpg"), noisePhoto(1'500'000, 2)}};
    case Photos::TwoOf1_2MB:
        // Different seeds give the two photos different bytes. With equal ones the test could not
        // tell which of the two was removed.
        return {{QStringLiteral("one.jpg"), noisePhoto(1'200'000, 3)},
                {QStringLiteral("two.jpg"), noisePhoto(1'200'000, 4)}};
    case Photos::OnePng:
        return {{QStringLiteral("small.png"), picture(200, 200, QColor(40, 200, 40), "PNG")}};
    }
    return {};
}

// Set up in the same order as the fixture above: a run to make the document, the other client's
// content put in its place, and a run to bring it here. What the document holds is chosen by the
// row's first value.
class DriveLargePhotosTest : public TwoDevicesTest, public ::testing::WithParamInterface<BigRow> {
protected:
    void SetUp() override
    {
        TwoDevicesTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(PeerNotes::addFolder(QStringLiteral("Work")));
        // The place the Moved rows take the note to. It is made before the first run, so the drive
        // can know the folder before the move.
        ASSERT_TRUE(PeerNotes::addFolder(QStringLiteral("Home")));
        ASSERT_TRUE(PeerNotes::addNote(QStringLiteral("Work"), QStringLiteral("Pics"), QStringLiteral("pictures")));
        ASSERT_EQ(here(), SyncResult::Done);
        for (const FakeDriveFile& f : fake->files())
            if (f.mimeType == kDriveDocumentMimeType && f.title == QLatin1String("Pics"))
                doc = f;
        ASSERT_TRUE(doc);
        // The other client's document: a line of text and its photos.
        nextMinute();
        originals = photosOf(std::get<0>(GetParam()));
        // No drawing is named, so no picture gets a marker line and all of them count as photos.
        doc->content = otherDevicesDocument(originals, QString());
        ASSERT_FALSE(doc->content.isEmpty());
        doc->modifiedDate = QDateTime::fromMSecsSinceEpoch(qint64(Clock::now() * 1000), Qt::UTC);
        fake->addFile(*doc);
        ASSERT_EQ(here(), SyncResult::Done);
        idx = PeerNotes::noteIdx(QStringLiteral("Pics"));
        ASSERT_GT(idx, 0);
    }

    std::vector<QByteArray> documentPictures() const
    {
        const std::optional<FakeDriveFile> now = fake->file(doc->id);
        return now ? picturesIn(now->content) : std::vector<QByteArray>();
    }
    QString imagePath(const QString& name) const { return DataHome::quiloFolder() + "/image/" + name; }
    // The error entries of the last run, as "heading: note".
    QStringList entries() const
    {
        // Each entry of syncErrors has three lists that may be unset; they are reached by pointer,
        // so nothing is copied, and unset ones are passed over. An empty result means that no
        // error was filed at all.
        QStringList out;
        for (const std::shared_ptr<SyncErrorList>& list : engine->syncErrors)
            for (const std::optional<QList<SyncError>>* e : {&list->noteList, &list->notebookList, &list->generalList})
                if (*e)
                    for (const SyncError& error : **e)
                        out << error.itemTitle + QStringLiteral(": ") + error.extraInfo;
        return out;
    }

    std::optional<FakeDriveFile> doc;
    QList<QPair<QString, QByteArray>> originals;
    int idx = -1;
};

// Rows part ways after the change is made. With the export unreadable and pictures left in the
// note, the change goes up with this device's copies and one error is told; in the others the
// drive's photos must come back byte for byte. Both ways end with a run that uploads nothing.
TEST_P(DriveLargePhotosTest, TheChangeArrivesAndThePhotosStayAsTheDriveHoldsThem)
{
    const Change change = std::get<1>(GetParam());
    const bool readable = std::get<2>(GetParam());
    const QStringList stored = gDBAccess->getNoteAttachImage(idx).split('|', Qt::SkipEmptyParts);
    ASSERT_EQ(stored.size(), originals.size()) << gDBAccess->getNoteAttachInfo(idx).toStdString();
    const FunctionText text;
    for (const QString& name : stored) {
        // Kept here smaller, and known as the drive's copy.
        EXPECT_LT(QFileInfo(imagePath(name)).size(), 300'000) << name.toStdString();
        EXPECT_FALSE(PictureOrigin::cameAsFile(imagePath(name)).isEmpty()) << name.toStdString();
    }

    // The drive's own bytes and not the smaller files kept here, which the loop above has just
    // shown to be under 300,000 bytes each.
    std::vector<QByteArray> expected;
    for (const auto& [name, bytes] : std::as_const(originals))
        expected.push_back(bytes);
    nextMinute();
    std::optional<Data_Note> note = gDBAccess->getNoteWithIdx(idx);
    ASSERT_TRUE(note);
    switch (change) {
    case Change::TextEdited:
        ASSERT_TRUE(PeerNotes::editNote(QStringLiteral("Pics"),
                                        gDBAccess->getNoteTextByIdx(idx) + QStringLiteral(" and a few words")));
        break;
    // Only the folder changes, so this is looked for in the document's parents and not in its
    // text.
    case Change::Moved:
        ASSERT_TRUE(PeerNotes::moveNote(QStringLiteral("Pics"), QStringLiteral("Home")));
        break;
    case Change::Ticked:
        // As the list's done button stores it.
        note->setNoteType(1);
        note->setChecked(1);
        note->setRegdate(Clock::now());
        ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*note, false));
        break;
    case Change::PictureAdded: {
        const QByteArray added = picture(64, 48, QColor(120, 120, 0), "JPEG");
        ASSERT_TRUE(writeFile(imagePath("img_added.jpg"), added));
        ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray(stored + QStringList{"img_added.jpg"}, idx, false));
        ASSERT_TRUE(gDBAccess->updateNoteAttachInfo(
            gDBAccess->getNoteAttachInfo(idx)
                + QStringLiteral("|IMAGE|%1").arg(gDBAccess->getNoteTextByIdx(idx).size()),
            idx, false));
        // Read again, since the copy taken before the switch is older than the two attachment
        // updates above.
        note = gDBAccess->getNoteWithIdx(idx);
        note->setRegdate(Clock::now());
        ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*note, false));
        expected.push_back(added);
        break;
    }
    case Change::PictureRemoved: {
        // The first photo and its attachinfo pair.
        QStringList info = gDBAccess->getNoteAttachInfo(idx).split('|');
        // One photo gives two fields and two give four, so the count is only checked for a first
        // pair.
        ASSERT_GE(info.size(), 2);
        ASSERT_EQ(info.at(0), "IMAGE");
        info.remove(0, 2);
        // Asked while the file is still there, as it is looked up by the file's path. The answer
        // is compared below with the MD5 of each original.
        const QString cameAs = PictureOrigin::cameAsFile(imagePath(stored.at(0)));
        ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray(stored.mid(1), idx, false));
        // The last picture gone: the store keeps the column's text, and the
        // empty image column holds nothing for it to place.
        if (!info.isEmpty())
            ASSERT_TRUE(gDBAccess->updateNoteAttachInfo(info.join('|'), idx, false));
        QFile::remove(imagePath(stored.at(0)));
        note = gDBAccess->getNoteWithIdx(idx);
        note->setRegdate(Clock::now());
        ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*note, false));
        // The local file is smaller than the original and has other bytes, so the two cannot be
        // matched by content. The MD5 recorded for the copy tells which of the drive's photos has
        // to leave the list.
        const auto gone = std::find_if(expected.begin(), expected.end(),
                                       [&](const QByteArray& b) { return text.makeMD5(b) == cameAs; });
        ASSERT_NE(gone, expected.end());
        expected.erase(gone);
        break;
    }
    }
    std::sort(expected.begin(), expected.end());

    // Reads the drive anew at each call and looks for the one trace the row's change leaves there.
    // For pictures added or removed it says yes whenever the document exists, as the picture
    // comparisons decide those rows.
    auto arrived = [&] {
        const std::optional<FakeDriveFile> now = fake->file(doc->id);
        if (!now)
            return false;
        switch (change) {
        case Change::TextEdited:
            return FakeConverter::docxText(now->content).contains(QStringLiteral("and a few words"));
        case Change::Moved:
            return now->parents.contains(folderId(QStringLiteral("Home")));
        case Change::Ticked:
            return FakeConverter::docxText(now->content).contains(QStringLiteral("Completed"));
        case Change::PictureAdded:
        case Change::PictureRemoved:
            return true;   // the pictures below
        }
        return false;
    };
    const QString pictureWords = LocalizedString(QStringLiteral("drive_pictures_not_read"));

    // Pictures of the drive's left in the note: the update needs the export.
    const bool needsExport = !gDBAccess->getNoteAttachImage(idx).isEmpty();
    // When the only photo was removed, the image column is empty and the export is not needed.
    // Such a row takes the ordinary way below even if it is named unreadable, and no fault is set.
    // With two photos one is left, and the row comes in here.
    if (!readable && needsExport) {
        FakeDriveFault fault;
        fault.method = QStringLiteral("GET");
        fault.pathPart = QStringLiteral("/export/");
        // The fault has to outlast repeated requests and both runs below, so it is given a high
        // count and taken away by hand at the end.
        fault.times = 1000;
        fault.oversizeBytes = 4096;
        fake->addFault(fault);
        // The change goes up all the same, with this device's copies, and
        // that is told once, in words about the pictures.
        EXPECT_EQ(here(), SyncResult::Failed) << "told";
        // Kept before the next run, after which entries() would speak of that run.
        const QStringList told = entries();
        EXPECT_EQ(told, QStringList{pictureWords + QStringLiteral(": Pics")}) << asText(told);
        EXPECT_TRUE(arrived()) << FakeConverter::docxText(fake->file(doc->id)->content).toStdString();
        const std::vector<QByteArray> mine = documentPictures();
        // The number of pictures must be right though their bytes are not the drive's: none of the
        // originals may be found, which shows that this device's copies were sent.
        EXPECT_EQ(mine.size(), expected.size());
        for (const auto& [name, bytes] : std::as_const(originals))
            EXPECT_TRUE(std::find(mine.cbegin(), mine.cend(), bytes) == mine.cend()) << name.toStdString();
        // The content and the count of uploads are noted while the fault is still on. The second
        // run must then be done without another upload, so the unreadable export neither repeats
        // its error nor sends the note again.
        const QByteArray sent = fake->file(doc->id)->content;
        const int uploads = requestsTo(QStringLiteral("PUT"), QStringLiteral("/upload/"));
        EXPECT_EQ(here(), SyncResult::Done) << asText(entries());
        EXPECT_TRUE(entries().isEmpty()) << "told once: " << asText(entries());
        EXPECT_EQ(requestsTo(QStringLiteral("PUT"), QStringLiteral("/upload/")), uploads) << "nothing left to send";
        EXPECT_EQ(fake->file(doc->id)->content, sent);
        fake->clearFaults();
        return;
    }
    // Sent (at once, or once the export is read again), the drive's photos
    // byte for byte.
    EXPECT_EQ(here(), SyncResult::Done) << asText(entries());
    EXPECT_TRUE(entries().isEmpty()) << asText(entries());
    EXPECT_TRUE(arrived()) << FakeConverter::docxText(fake->file(doc->id)->content).toStdString();
    // On failure only the counts are printed, since the photos run to megabytes.
    EXPECT_TRUE(documentPictures() == expected) << "pictures " << documentPictures().size() << " of "
                                                << expected.size();
    // Nothing left to send.
    const int uploads = requestsTo(QStringLiteral("PUT"), QStringLiteral("/upload/"));
    // The uploads of the set-up and of the run above are in the count already, so it is the count
    // staying the same that shows nothing was sent.
    EXPECT_EQ(here(), SyncResult::Done);
    EXPECT_EQ(requestsTo(QStringLiteral("PUT"), QStringLiteral("/upload/")), uploads);
    EXPECT_TRUE(documentPictures() == expected) << "after a later run";
}

std::string bigRowName(const ::testing::TestParamInfo<BigRow>& info)
{
    // In the order of the enum values that index them: TwoOf1_2MB is 2 and Moved is 1, so with an
    // unreadable export the row is called "TwoOf1_2MB_Moved_ExportUnreadable".
    static const char* const photos[] = {"OneOf3_5MB", "OneOf1_5MB", "TwoOf1_2MB", "OnePng"};
    static const char* const changes[] = {"TextEdited", "Moved", "Ticked", "PictureAdded", "PictureRemoved"};
    const auto [p, c, readable] = info.param;
    return std::string(photos[int(p)]) + "_" + changes[int(c)] + (readable ? "_ExportRead" : "_ExportUnreadable");
}

// Every combination is run: four sets of photos, five changes and two states of the export make 40
// rows.
INSTANTIATE_TEST_SUITE_P(Table, DriveLargePhotosTest,
                         ::testing::Combine(::testing::Values(Photos::OneOf3_5MB, Photos::OneOf1_5MB,
                                                              Photos::TwoOf1_2MB, Photos::OnePng),
                                            ::testing::Values(Change::TextEdited, Change::Moved, Change::Ticked,
                                                              Change::PictureAdded, Change::PictureRemoved),
                                            ::testing::Bool()),
                         bigRowName);

} // namespace
