// Archives read from memory: the same entries as from the file, and a cut or
// damaged copy gives an error value, never a crash or bytes past the copy.

#include "TempHome.h"
#include "TextTestSupport.h"

#include "toolkit/text/ZipArchive.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <thread>

namespace {

// Writes an archive to `path` and returns the bytes of that file, so a test has both forms of one
// archive. The entries cover text that compresses well, a picture and an empty part. Any failure
// gives an empty array, which callers check first. content.xml must stay the first entry, because
// the test of garbled copies works out an offset from its name.
QByteArray archiveBytes(const QString& path, bool withPassword)
{
    ZipWriter zip;
    if (!zip.create(path))
        return {};
    if (withPassword)
        zip.setPassword("pw");
    if (!zip.addData(QByteArray("<office:document-content/>").repeated(50), "content.xml")
        || !zip.addData(makeJpeg(40, 30), "Pictures/one.jpg") || !zip.addData(QByteArray(), "empty.txt")
        || !zip.close())
        return {};
    return readBytes(path);
}

TEST(ZipMemoryTest, ManyEntriesAtEveryLevelReadBackWhole)
{
    // One compressor serves every entry of an archive: each entry must still
    // be a stream of its own, whatever came before it (big, empty, random).
    TempHome home;
    // A linear congruential generator fills the array. The unsigned product wraps at 32 bits,
    // which is well defined, and the top byte is taken because the low bits of such a generator
    // repeat quickly. The first step gives x = 3554416254, whose top byte is 211.
    QByteArray random(70000, Qt::Uninitialized);
    quint32 x = 12345;
    for (char& c : random) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    // big.xml and again.xml hold the same 450000 bytes with an empty, a random and a tiny entry
    // between them, so anything carried over from one entry to the next would spoil a later one.
    const QList<QPair<QString, QByteArray>> entries{
        {"big.xml", QByteArray("<w:p>text</w:p>").repeated(30000)},
        {"empty.xml", QByteArray()},
        {"random.bin", random},
        {"small.xml", QByteArray("<a/>")},
        {"again.xml", QByteArray("<w:p>text</w:p>").repeated(30000)},
    };
    // Level 0 keeps the data uncompressed, and 9 is the strongest.
    for (const int level : {0, 1, 6, 9}) {
        for (const bool withPassword : {false, true}) {
            ZipWriter zip;
            ASSERT_TRUE(zip.createInMemory());
            zip.setLevel(level);
            if (withPassword)
                zip.setPassword("pw");
            for (const auto& [name, data] : entries)
                ASSERT_TRUE(zip.addData(data, name)) << name.toStdString();
            // A change of level between entries.
            zip.setLevel(level == 0 ? 9 : 0);
            // The random bytes go in a second time, now at the level just switched to: 9 after an
            // archive at level 0, otherwise 0.
            ASSERT_TRUE(zip.addData(random, "last.bin"));
            ASSERT_TRUE(zip.close());
            // Level and password flag are both part of the name, so no round overwrites the
            // archive of another.
            const QString path = home.file(QStringLiteral("levels-%1-%2.zip").arg(level).arg(withPassword));
            ASSERT_TRUE(writeBytes(path, zip.takeData()));

            ZipReader reader;
            ASSERT_TRUE(reader.open(path));
            reader.setPassword(withPassword ? "pw" : "");
            for (const auto& [name, data] : entries) {
                QByteArray got;
                EXPECT_TRUE(reader.readEntry(name, &got)) << name.toStdString();
                EXPECT_EQ(got, data) << name.toStdString() << " at level " << level;
            }
            QByteArray last;
            EXPECT_TRUE(reader.readEntry("last.bin", &last));
            EXPECT_EQ(last, random);
            // An independent program tests each entry against its checksum, so an error that
            // writer and reader share cannot hide. The password is passed each time, because unzip
            // would otherwise ask for one; a plain archive does not need it.
            QProcess unzip;
            unzip.start("unzip", {"-tq", "-P", "pw", path});
            ASSERT_TRUE(unzip.waitForFinished(60000));
            EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().constData();
        }
    }
}

// A small package as documents are made: parts at level 1, a picture at 0.
QByteArray package(const QByteArray& picture)
{
    // Entries carry a modification time, so a fixed one is needed for two packages to be equal
    // byte for byte.
    const QDateTime when(QDate(2013, 5, 15), QTime(14, 30));
    ZipWriter zip;
    if (!zip.createInMemory())
        return {};
    zip.setLevel(1);
    if (!zip.addData(QByteArray("<Types/>").repeated(20), "[Content_Types].xml", when)
        || !zip.addData(QByteArray("<w:p>text</w:p>").repeated(300), "document.xml", when))
        return {};
    // The level changes inside the archive, so each package leaves its compressor at 0 and the
    // next one has to go back to 1.
    zip.setLevel(0);
    if (!zip.addData(picture, "pic.jpg", when) || !zip.close())
        return {};
    return zip.takeData();
}

} // namespace

TEST(ZipMemoryTest, ACompressorHandedOnMakesTheBytesOfAFreshOne)
{
    // A finished writer leaves its compressor to the next one on its thread,
    // whatever state and level it was left in.
    const QByteArray picture = makeJpeg(40, 30);
    QByteArray fresh;
    // A new thread has no compressor left over from earlier writers, so its package is the
    // reference. The join comes before `fresh` is read, so the two threads never touch it at once.
    std::thread([&] { fresh = package(picture); }).join();
    ASSERT_FALSE(fresh.isEmpty());

    // Each of these writers is destroyed at the end of its round without close(), having just
    // worked at a different level.
    for (const int level : {9, 0, 6}) {
        ZipWriter zip;
        ASSERT_TRUE(zip.createInMemory());
        zip.setLevel(level);
        ASSERT_TRUE(zip.addData(QByteArray("abc").repeated(100000), "big.txt"));
    }
    {
        // Left mid-archive, never closed.
        ZipWriter zip;
        ASSERT_TRUE(zip.createInMemory());
        zip.setLevel(9);
        ASSERT_TRUE(zip.addData(QByteArray("xyz").repeated(1000), "half.txt"));
    }
    // The first round follows the writer abandoned at level 9, and the later ones follow package()
    // itself, which ends at level 0. All must equal the reference.
    for (int round = 0; round < 3; ++round) {
        const QByteArray again = package(picture);
        EXPECT_EQ(again, fresh) << "round " << round;
        ZipReader reader;
        ASSERT_TRUE(reader.openData(again));
        QByteArray doc, pic;
        EXPECT_TRUE(reader.readEntry("document.xml", &doc));
        EXPECT_EQ(doc, QByteArray("<w:p>text</w:p>").repeated(300));
        EXPECT_TRUE(reader.readEntry("pic.jpg", &pic));
        EXPECT_EQ(pic, picture);
    }
}

TEST(ZipMemoryTest, SmallPartsMetAgainGiveTheBytesOfAFreshPackageAtTheirLevel)
{
    // Small parts deflated once on a thread go into later packages as they
    // were deflated then, but only at the same level.
    const QDateTime when(QDate(2013, 5, 15), QTime(14, 30));
    // Both entries begin with these bytes, but the second has "tail" added. Reusing a deflated
    // part must therefore depend on its whole content and not just on how it starts.
    const QByteArray part = QByteArray("<Relationships><Relationship Id=\"rId0\"/></Relationships>").repeated(5);
    // The lambda uses EXPECT and not ASSERT, because ASSERT returns without a value and so does
    // not compile in a function that returns one.
    auto make = [&](int level) {
        ZipWriter zip;
        EXPECT_TRUE(zip.createInMemory());
        zip.setLevel(level);
        EXPECT_TRUE(zip.addData(part, "_rels/.rels", when));
        EXPECT_TRUE(zip.addData(part + "tail", "other.xml", when));
        EXPECT_TRUE(zip.close());
        return zip.takeData();
    };
    for (const int level : {1, 9, 0}) {
        QByteArray fresh;
        // The reference again comes from a thread that has deflated nothing before.
        std::thread([&] { fresh = make(level); }).join();
        // All three calls share one new thread, so the later ones can meet what the earlier ones
        // left. Level 1 is preceded by 9, and levels 9 and 0 are preceded by 1. The first package
        // at the wanted level must not pick up the parts of the other level, and the second may
        // reuse those of the first.
        std::thread([&] {
            (void)make(level == 1 ? 9 : 1);   // the same parts at another level first
            const QByteArray first = make(level);
            const QByteArray again = make(level);
            EXPECT_EQ(first, fresh) << "level " << level;
            EXPECT_EQ(again, fresh) << "level " << level;
        }).join();
        ZipReader reader;
        // Reading one package is enough, since the other two were compared with it byte for byte.
        ASSERT_TRUE(reader.openData(fresh));
        QByteArray got;
        EXPECT_TRUE(reader.readEntry("_rels/.rels", &got));
        EXPECT_EQ(got, part);
    }
}

TEST(ZipMemoryTest, AnArchiveInMemoryReadsLikeItsFile)
{
    TempHome home;
    for (const bool withPassword : {false, true}) {
        const QString path = home.file(withPassword ? "locked.zip" : "plain.zip");
        const QByteArray bytes = archiveBytes(path, withPassword);
        ASSERT_FALSE(bytes.isEmpty());
        ZipReader fromFile;
        ZipReader fromMemory;
        ASSERT_TRUE(fromFile.open(path));
        ASSERT_TRUE(fromMemory.openData(bytes));
        fromFile.setPassword(withPassword ? "pw" : "");
        fromMemory.setPassword(withPassword ? "pw" : "");
        // The names are compared as lists, so their order must agree too.
        ASSERT_EQ(fromMemory.entryNames(), fromFile.entryNames());
        for (const QString& name : fromFile.entryNames()) {
            QByteArray a, b;
            EXPECT_TRUE(fromFile.readEntry(name, &a)) << name.toStdString();
            EXPECT_TRUE(fromMemory.readEntry(name, &b)) << name.toStdString();
            EXPECT_EQ(a, b) << name.toStdString();
        }
        QByteArray small;
        // The last argument limits the size of the entry to 10 bytes, which any JPEG exceeds. The
        // reader must report that as TooLarge, distinct from Missing below.
        EXPECT_FALSE(fromMemory.readEntry("Pictures/one.jpg", &small, 10));
        EXPECT_EQ(fromMemory.lastStatus(), ZipStatus::TooLarge);
        EXPECT_FALSE(fromMemory.readEntry("missing.jpg", &small));
        EXPECT_EQ(fromMemory.lastStatus(), ZipStatus::Missing);
    }
}

TEST(ZipMemoryTest, CutOrGarbledCopiesAreRefusedOrReadAsDamaged)
{
    TempHome home;
    const QByteArray whole = archiveBytes(home.file("a.zip"), false);
    ASSERT_FALSE(whole.isEmpty());
    // A byte of the first entry's data: past its local header, name and extra field.
    const int extra = quint8(whole[28]) | quint8(whole[29]) << 8;
    // A local header has 30 fixed bytes, and the length of its extra field stands at offset 28,
    // low byte first. The name takes 11 more, so without an extra field this is 30 + 11 + 0 + 2 =
    // 43, the third byte of the compressed data.
    const int dataAt = 30 + int(qstrlen("content.xml")) + extra + 2;
    QByteArray flipped = whole;
    // XOR with a value other than zero changes the byte whatever it was.
    flipped[dataAt] = char(flipped[dataAt] ^ 0x5a);
    // The table does not say which copies are refused. The loop below accepts either a refusal or
    // an opened archive, and holds each to its own rules.
    const struct {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a zip", QByteArray("not a zip at all").repeated(20)},
        {"first half", whole.left(whole.size() / 2)},
        {"all but the last byte", whole.left(whole.size() - 1)},
        {"directory only", whole.right(120)},
        {"a data byte changed", flipped},
    };
    for (const auto& c : cases) {
        ZipReader r;
        // A refused archive must say Damaged and list no names, so a caller cannot go on with half
        // a directory.
        if (!r.openData(c.bytes)) {
            EXPECT_EQ(r.lastStatus(), ZipStatus::Damaged) << c.label;
            EXPECT_TRUE(r.entryNames().isEmpty()) << c.label;
            continue;
        }
        // Whatever opens reads each entry whole and correct, or fails.
        for (const QString& name : r.entryNames()) {
            QByteArray got;
            // The intact archive is still on disk as a.zip and supplies the right content for the
            // same name. A read that succeeds with other bytes is the one result that is not
            // allowed.
            if (r.readEntry(name, &got))
                EXPECT_EQ(got, zipEntry(home.file("a.zip"), name)) << c.label << " " << name.toStdString();
            else
                EXPECT_NE(r.lastStatus(), ZipStatus::Ok) << c.label;
        }
    }
}

TEST(ZipMemoryTest, AnArchiveCutAtItsEndIsDamagedFromAFileAndFromMemory)
{
    // Cut inside its end record (22 bytes) or into the directory before it:
    // minizip reads a record cut short as zeros and would find no entries.
    TempHome home;
    const QByteArray whole = archiveBytes(home.file("a.zip"), false);
    ASSERT_FALSE(whole.isEmpty());
    // The record has 22 bytes here: a cut of 2 removes just the comment length, 18 leaves only the
    // 4-byte signature, 22 removes the whole record, and 30 takes 8 bytes of the directory as
    // well.
    for (const int cut : {1, 2, 5, 10, 12, 16, 18, 21, 22, 30}) {
        const QByteArray bytes = whole.chopped(cut);
        ZipReader fromMemory;
        EXPECT_FALSE(fromMemory.openData(bytes)) << cut;
        EXPECT_EQ(fromMemory.lastStatus(), ZipStatus::Damaged) << cut;
        // The same cut bytes go through a file, because both ways of opening must give the same
        // answer.
        const QString path = home.file(QStringLiteral("cut-%1.zip").arg(cut));
        ASSERT_TRUE(writeBytes(path, bytes));
        ZipReader fromFile;
        EXPECT_FALSE(fromFile.open(path)) << cut;
        EXPECT_EQ(fromFile.lastStatus(), ZipStatus::Damaged) << cut;
        EXPECT_TRUE(fromFile.entryNames().isEmpty()) << cut;
    }
    // A comment after the record is part of it; bytes beyond are not read.
    ZipReader r;
    EXPECT_TRUE(r.openData(whole));
    // The 14 bytes added here follow a complete record, so the search for it from the end has to
    // step over them. The same reader is opened again without being closed.
    EXPECT_TRUE(r.openData(whole + QByteArray("trailing bytes")));
}

TEST(ZipMemoryTest, AnArchiveWrittenInMemoryReadsBackAndIsTakenOnce)
{
    TempHome home;
    for (const bool withPassword : {false, true}) {
        ZipWriter zip;
        ASSERT_TRUE(zip.createInMemory());
        if (withPassword)
            zip.setPassword("pw");
        const QByteArray big = makeJpeg(300, 200);
        ASSERT_TRUE(zip.addData(QByteArray("hello ").repeated(1000), "a.txt"));
        ASSERT_TRUE(zip.addData(big, "Pictures/b.jpg"));
        // Asking too early gives nothing and must not disturb the archive, since close() and the
        // reads below still have to succeed.
        EXPECT_TRUE(zip.takeData().isEmpty()) << "not yet closed";
        ASSERT_TRUE(zip.close());
        const QByteArray bytes = zip.takeData();
        ASSERT_FALSE(bytes.isEmpty());
        // The first call hands the bytes over, so a caller has to keep them.
        EXPECT_TRUE(zip.takeData().isEmpty()) << "taken once";

        // Ours and `unzip` read it as any archive written to a file.
        const QString path = home.file(withPassword ? "m-locked.zip" : "m-plain.zip");
        ASSERT_TRUE(writeBytes(path, bytes));
        ZipReader fromFile;
        ASSERT_TRUE(fromFile.open(path));
        fromFile.setPassword(withPassword ? "pw" : "");
        QByteArray got;
        EXPECT_TRUE(fromFile.readEntry("Pictures/b.jpg", &got));
        EXPECT_EQ(got, big);
        // The directory lists the entries in the order in which they were added.
        EXPECT_EQ(zipEntries(path), (QStringList{"a.txt", "Pictures/b.jpg"}));
        QProcess unzip;
        unzip.start("unzip", {"-tq", "-P", "pw", path});
        ASSERT_TRUE(unzip.waitForFinished(60000));
        EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().constData();
    }
}
