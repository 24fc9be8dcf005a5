// A note with checkboxes, two photos, a drawing and a map goes up from one
// store and comes down into a second; unchanged pictures travel once.
#include "TransferFixture.h"

#include "store/NoteAttachColumns.h"
#include "store/SyncBits.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace {

class RoundTripTest : public TransferFixture {};

// The stages build on each other: upload, an update with nothing changed, an update with one
// picture changed, a download into the second store, and the same download again. The row and guid
// from the upload serve the later stages.
TEST_F(RoundTripTest, UpFromOneStoreDownIntoAnother)
{
    const QString body = QStringLiteral("Trip\n\u2611tickets\n\u25FBpassport\nbeach: morning: sketch: map: end");
    // Each picture's position is the index of the word after it: 31 for "morning", 40 for
    // "sketch", 48 for "map" and 53 for "end". The attachment info is therefore
    // IMAGE|31|IMAGE|40|DRAW|48|MAP|53, and it must come back unchanged from the download.
    const int p1 = body.indexOf("morning");
    const int p2 = body.indexOf("sketch");
    const int d1 = body.indexOf("map");
    const int m1 = body.indexOf("end");
    // Latitude, longitude, a label and the file name, which comes last.
    const QString map = QStringLiteral("37.5665|126.978|Seoul|m1.jpg");
    ASSERT_TRUE(writePicture(picturePath("image", "p1.jpg"), pictureData(Qt::red)));
    ASSERT_TRUE(writePicture(picturePath("image", "p2.jpg"), pictureData(Qt::green, "JPEG", 10, 4)));
    ASSERT_TRUE(writePicture(picturePath("draw", "d1.jpg"), pictureData(Qt::blue)));
    ASSERT_TRUE(writePicture(picturePath("map", "m1.jpg"), pictureData(Qt::yellow)));
    Data_Note fields;
    fields.setFontidx(3);
    fields.setFontsize(20);
    fields.setBgidx(5);
    fields.setPriority(2);
    fields.setNotetypeOnly(1);
    fields.setNodate(0);
    fields.setDuedate(1789999980.0);   // whole minutes: the footer keeps no seconds
    const QString attachinfo =
        QStringLiteral("IMAGE|%1|IMAGE|%2|DRAW|%3|MAP|%4").arg(p1).arg(p2).arg(d1).arg(m1);
    const int a = addLocalNote({"Trip", body, 0x10111, "p1.jpg|p2.jpg", "d1.jpg", map, attachinfo}, fields);
    Data_SyncNote row = newRow(a);

    // Up.
    const auto created = transfer->uploadNote(row, QString::fromStdString(notebook), true);
    ASSERT_TRUE(created);
    // With true as the last argument the upload hands on the note's new update number; the test
    // below passes false and expects none.
    EXPECT_EQ(handedUsns, std::vector<int>{created->updateSequenceNum});
    const auto saved = gDBAccess->getNoteFromSyncDBByLocalNoteIdx(a, a1);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->servnoteid(), QString::fromStdString(created->guid));
    EXPECT_EQ(saved->servparentfid(), QString::fromStdString(notebook));
    EXPECT_EQ(saved->beLUpdated(), 0);
    EXPECT_EQ(saved->localupdate(), 1780000000.0);
    // Goes on with the stored row, which now holds the service's note id; the updates below are
    // given this row.
    row = *saved;
    {
        // The lock covers the reference into the account's notes. Both end with the block, before
        // the next call to the service.
        std::lock_guard<std::mutex> lock(service.account().mutex());
        const edam::Note& stored = service.account().notes().at(created->guid);
        EXPECT_EQ(stored.resources.size(), 4u);
        // The service counts in milliseconds. The product does not fit in 32 bits, hence the
        // int64_t.
        EXPECT_EQ(stored.created, int64_t(1770000000) * 1000);
        EXPECT_NE(stored.content.find("<en-todo checked=\"true\"/>tickets"), std::string::npos);
        // The whole document, footer included, is well-formed, and each
        // element names a resource that was sent.
        QStringList sent;
        // bodyHash holds raw bytes, while the hash attribute in the content is hex text, so it is
        // converted before the two lists are compared.
        for (const edam::Resource& r : stored.resources)
            sent << QString::fromLatin1(QByteArray::fromStdString(r.data.bodyHash).toHex());
        QStringList named;
        QXmlStreamReader xml(QString::fromStdString(stored.content));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("en-media"))
                named << xml.attributes().value(QLatin1String("hash")).toString();
        }
        // A parse error also ends the loop above, so it has to be asked for here; otherwise a
        // broken document would just look short.
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        ASSERT_EQ(named.size(), 4);
        std::reverse(sent.begin(), sent.end());
        EXPECT_EQ(named, sent) << "resources go in the reverse of their order in the text";
    }

    // An update whose pictures all match sends no resource field.
    int64_t before = uploaded();
    edam::Note copy = metadataOf(created->guid);
    ASSERT_TRUE(transfer->upload2Note(row, *gDBAccess->getNoteWithIdx(a), copy, false));
    EXPECT_FALSE(copy.__isset.resources);
    EXPECT_EQ(uploaded() - before, int64_t(copy.content.size())) << "no picture body went up again";

    // One changed picture sends the whole list.
    const QByteArray changed = pictureData(Qt::magenta);
    // The file keeps its name and only its bytes change, so the change has to be noticed from the
    // content of the picture.
    ASSERT_TRUE(writePicture(picturePath("image", "p2.jpg"), changed));
    before = uploaded();
    copy = metadataOf(created->guid);
    ASSERT_TRUE(transfer->upload2Note(row, *gDBAccess->getNoteWithIdx(a), copy, false));
    ASSERT_TRUE(copy.__isset.resources);
    EXPECT_EQ(copy.resources.size(), 4u);
    // Adds up the content and the four bodies. The three unchanged pictures count too, since they
    // are sent along with the changed one.
    int64_t bytes = int64_t(copy.content.size());
    for (const edam::Resource& r : copy.resources)
        bytes += int64_t(r.data.body.size());
    EXPECT_EQ(uploaded() - before, bytes);

    // Text and picture bytes are read before the switch, because afterwards gDBAccess and the
    // picture paths serve the second store.
    const QString textA = gDBAccess->getNoteTextByIdx(a);
    const QByteArray p1Bytes = readAll(picturePath("image", "p1.jpg"));

    // Down, into a second store.
    switchToSecondStore();
    const edam::Note down = withContent(created->guid);
    const auto b = transfer->downloadNote(down, 0);
    ASSERT_TRUE(b);
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(b->idx()), textA);
    EXPECT_EQ(b->title(), "Trip");
    EXPECT_EQ(b->html(), 0x10111);
    EXPECT_EQ(b->fontidx(), 3);
    EXPECT_EQ(b->fontsize(), 20);
    EXPECT_EQ(b->bgidx(), 5);
    EXPECT_EQ(b->priority(), 2);
    EXPECT_EQ(b->notetype(), 1);
    EXPECT_EQ(b->duedate(), 1789999980.0);
    EXPECT_EQ(b->createdate(), 1770000000.0);
    EXPECT_EQ(gDBAccess->getNoteAttachInfo(b->idx()), attachinfo);

    const QStringList photos = NoteAttachColumns::fileNames(gDBAccess->getNoteAttachImage(b->idx()));
    const QStringList drawings = NoteAttachColumns::fileNames(gDBAccess->getNoteAttachDraw(b->idx()));
    const NoteAttachColumns::MapInfo mapB = NoteAttachColumns::mapInfo(gDBAccess->getNoteAttachMap(b->idx()));
    ASSERT_EQ(photos.size(), 2);
    ASSERT_EQ(drawings.size(), 1);
    // The names are made anew from the time of the download and not taken from p1.jpg and p2.jpg.
    // Both photos fall in the same second, so the second one gets _1.
    EXPECT_EQ(photos.at(0), "img_1781000000.jpg");
    EXPECT_EQ(photos.at(1), "img_1781000000_1.jpg");
    EXPECT_EQ(drawings.at(0), "draw_1781000000.jpg");
    EXPECT_EQ(mapB.fileName, "map_1781000000.jpg");
    EXPECT_EQ(mapB.latitude, "37.5665");
    EXPECT_EQ(mapB.longitude, "126.978");
    // The photos must arrive byte for byte, the second one in its changed form.
    EXPECT_EQ(readAll(picturePath("image", photos.at(0))), p1Bytes);
    EXPECT_EQ(readAll(picturePath("image", photos.at(1))), changed);
    // d1.jpg was written without a marker, so it was added on the way. This EXIF comment is what
    // tells a drawing from a photo when it comes down.
    EXPECT_EQ(text.getImageExifUserComment(readAll(picturePath("draw", drawings.at(0)))), "Quilo|DRAW");

    // Unchanged pictures are not fetched again; the text's new positions are kept.
    const int fetches = service.callCount("getResourceByHash");
    // The same content is applied to the note it came from. The call count must not move, and the
    // file names, positions and html bits must stay as they are.
    const auto again = transfer->download2Note(b->idx(), withContent(created->guid));
    ASSERT_TRUE(again);
    EXPECT_EQ(service.callCount("getResourceByHash"), fetches);
    EXPECT_EQ(NoteAttachColumns::fileNames(gDBAccess->getNoteAttachImage(b->idx())), photos);
    EXPECT_EQ(gDBAccess->getNoteAttachInfo(b->idx()), attachinfo);
    EXPECT_EQ(again->html(), 0x10111);
    EXPECT_TRUE(QFile::exists(picturePath("image", photos.at(0))));
}

// A note with a null title and no pictures. The service's title is taken from the first line of
// the text. The upload hands on no update number, the update with true hands on exactly one.
TEST_F(RoundTripTest, NoteWithoutPicturesSendsBackItsResourceList)
{
    const int a = addLocalNote({QString(), "first line\nsecond", 0});
    Data_SyncNote row = newRow(a);
    const auto created = transfer->uploadNote(row, QString::fromStdString(notebook), false);
    ASSERT_TRUE(created);
    EXPECT_TRUE(handedUsns.empty());
    EXPECT_EQ(created->title, "first line");
    edam::Note copy = metadataOf(created->guid);
    // Reads the row again, as the upload stored the service's ids in it.
    row = *gDBAccess->getNoteFromSyncDBByLocalNoteIdx(a, a1);
    const auto updated = transfer->upload2Note(row, *gDBAccess->getNoteWithIdx(a), copy, true);
    ASSERT_TRUE(updated);
    EXPECT_EQ(handedUsns, std::vector<int>{updated->updateSequenceNum});
    const edam::Note content = withContent(created->guid);
    // The space inside the line goes up as &#160; and the line break as br, so both survive in the
    // markup.
    EXPECT_NE(content.content.find("<en-note>first&#160;line<br/>second"), std::string::npos);
}

} // namespace
