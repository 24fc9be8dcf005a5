// Restores of crafted indexes, made here as they would arrive: an index of
// hundreds of megabytes that deflates to a few hundred kilobytes, a title of
// 120 MiB. Each is refused with its own failure or read with its values
// bounded, the process's peak memory grows by far less than the index, and
// a restore made afterwards in the same home is an ordinary one. A backup of
// repetitive texts, which compresses hundreds of times, restores.

#include "ArchiveItems.h"
#include "BackupFixture.h"
#include "PeakMemory.h"
#include "StoreFaults.h"

#include "backup/IndexTextGate.h"
#include "backup/RestoreXMLParser.h"
#include "platform/core/DataHome.h"
#include "store/ports/BackupStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <zlib.h>

#include <functional>

namespace {

// A zip written by hand, entry by entry, each fed in pieces: a huge entry is
// deflated as it is made and never held whole. No password: a restore reads
// an entry without one whatever its own password is.
class CraftedZip {
public:
    // Feeds the entry's bytes: calls `piece` with each part in order.
    using Source = std::function<void(const std::function<void(const QByteArray&)>& piece)>;

    // The data is collected before the header goes out, because the header in front of it states
    // the checksum and both sizes, known once the source has run. A deflated entry is held in its
    // compressed form alone, while a stored one is held whole. Sizes and offsets are 32 bits wide,
    // so an entry and the archive must stay below 4 GiB.
    void add(const QString& name, bool deflated, const Source& source)
    {
        Entry e;
        e.name = name.toUtf8();
        e.deflated = deflated;
        // Taken before the entry's header is appended: the directory written by finish() points
        // here.
        e.offset = quint32(bytes_.size());
        QByteArray data;
        uLong crc = crc32(0, nullptr, 0);
        z_stream z{};
        // Negative window bits ask zlib for raw deflate data without its own header and trailer,
        // as a zip entry needs. Level 1 favours speed, which matters with hundreds of megabytes to
        // pack.
        if (deflated)
            deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        char out[64 * 1024];
        auto pump = [&](const QByteArray& in, int flush) {
            // The cast is there because zlib may declare next_in without const; deflate reads the
            // input and does not write to it.
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
            z.avail_in = uInt(in.size());
            // A full output buffer means that deflate may have more to give, so it is called again
            // until it leaves room. Stopping after one call could lose output or leave input
            // unread. If the output ends exactly at the buffer's end, one further call adds zero
            // bytes.
            do {
                z.next_out = reinterpret_cast<Bytef*>(out);
                z.avail_out = sizeof out;
                deflate(&z, flush);
                data.append(out, qsizetype(sizeof out - z.avail_out));
            } while (z.avail_out == 0);
        };
        source([&](const QByteArray& piece) {
            // Checksum and size are taken over the bytes as fed, before they are deflated, since a
            // zip states both for the unpacked entry.
            crc = crc32_z(crc, reinterpret_cast<const Bytef*>(piece.constData()), size_t(piece.size()));
            e.size += quint32(piece.size());
            if (deflated)
                pump(piece, Z_NO_FLUSH);
            else
                data += piece;
        });
        if (deflated) {
            // deflate keeps input and output back between calls. This call with no input drains
            // them and writes the closing block; without it the entry would end in the middle of
            // its stream.
            pump(QByteArray(), Z_FINISH);
            deflateEnd(&z);
        }
        e.crc = quint32(crc);
        e.compressed = quint32(data.size());
        // Header, name and data must follow one another without a gap, as a reader finds the data
        // by skipping the lengths the header states.
        header(0x04034b50, e, false);
        bytes_ += e.name;
        bytes_ += data;
        entries_ << e;
    }

    // The whole archive, its central directory written.
    QByteArray finish()
    {
        // The directory goes behind the entries in the same buffer, and its start is noted first
        // because the closing record states both where it begins and how long it is. Call finish()
        // once, after the last add(): a second call would append a second directory.
        const quint32 directory = quint32(bytes_.size());
        for (const Entry& e : entries_) {
            header(0x02014b50, e, true);
            bytes_ += e.name;
        }
        const quint32 directorySize = quint32(bytes_.size()) - directory;
        u32(0x06054b50);
        u16(0);
        u16(0);
        // The entry count is a 16-bit field, so an archive made here can state at most 65,535
        // entries.
        u16(quint16(entries_.size()));
        u16(quint16(entries_.size()));
        u32(directorySize);
        u32(directory);
        u16(0);
        return bytes_;
    }

private:
    struct Entry {
        QByteArray name;
        bool deflated = false;
        quint32 crc = 0;
        quint32 compressed = 0;
        // The unpacked size; for a stored entry it equals compressed.
        quint32 size = 0;
        quint32 offset = 0;
    };
    void u16(quint16 v)
    {
        bytes_ += char(v & 0xff);
        bytes_ += char(v >> 8);
    }
    // Zip numbers are little-endian, so the low half goes first, and u16 puts the low byte first
    // in turn: 0x04034b50 goes out as the bytes 50 4b 03 04.
    void u32(quint32 v)
    {
        u16(quint16(v & 0xffff));
        u16(quint16(v >> 16));
    }
    // The local and the central record share their middle fields, so one method writes both. The
    // central one has an extra field before them and five after, ending with the entry's offset.
    // The name's length is stated here but the name is not written: the caller must append it
    // directly afterwards.
    void header(quint32 signature, const Entry& e, bool central)
    {
        u32(signature);
        if (central)
            u16(0x031e);                       // made by: Unix
        u16(20);                               // version needed
        u16(0x0800);                           // UTF-8 name
        u16(e.deflated ? 8 : 0);
        u16(0);                                // time
        // The format packs a date as years since 1980, month and day in 7, 4 and 5 bits: 0 * 512 +
        // 1 * 32 + 1 = 0x21. Zero would mean month 0 and day 0, which is no date.
        u16(0x21);                             // 1 January 1980
        u32(e.crc);
        u32(e.compressed);
        u32(e.size);
        u16(quint16(e.name.size()));
        u16(0);                                // extra
        if (central) {
            u16(0);                            // comment
            u16(0);                            // disk
            u16(0);                            // internal attributes
            u32(0);                            // external attributes
            u32(e.offset);
        }
    }

    QByteArray bytes_;
    QList<Entry> entries_;
};

// The bytes of text, repeated until `total` bytes were fed, in pieces of 1 MiB.
CraftedZip::Source repeated(const QByteArray& text, qint64 total)
{
    return [text, total](const std::function<void(const QByteArray&)>& piece) {
        // The block is a whole number of copies, so the pattern runs on unbroken from piece to
        // piece: for the 11 bytes of "<noteitem/>" it is 95,325 copies, 1,048,575 bytes. A text
        // above 1 MiB still gets one copy. The text must not be empty, as its size is the divisor.
        const QByteArray block = text.repeated(qMax<qsizetype>(1, (1 << 20) / text.size()));
        qint64 left = total;
        while (left > 0) {
            // The last piece is cut to what is left, in the middle of a copy if total is not a
            // multiple of the text's size.
            const QByteArray part = left >= block.size() ? block : block.left(qsizetype(left));
            piece(part);
            left -= part.size();
        }
    };
}

CraftedZip::Source bytes(const QByteArray& b)
{
    return [b](const std::function<void(const QByteArray&)>& piece) { piece(b); };
}

// What a crafted index holds around its one huge note item: a head ending
// where the item's huge element begins, its repeated filling, and a tail.
struct Index {
    QByteArray head;
    QByteArray filling;
    // Counted in bytes, not in copies. For whole elements it must be a multiple of the filling's
    // size, as 3,000,000 * 11 is for "<noteitem/>".
    qint64 fillingBytes = 0;
    QByteArray tail;
};

CraftedZip::Source indexSource(const Index& index)
{
    // The source keeps its own copy of the index, so a temporary one can be passed in.
    return [index](const std::function<void(const QByteArray&)>& piece) {
        piece(index.head);
        repeated(index.filling, index.fillingBytes)(piece);
        piece(index.tail);
    };
}

// Ends inside the open note list, so note items can follow at once; kTail closes what is opened
// here.
const QByteArray kHead = "<velvetquilobackup><packversion>1</packversion><folder></folder><note>";
const QByteArray kTail = "</note></velvetquilobackup>";

// Random bytes, which do not deflate: what lifts an archive's size.
QByteArray padding(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run, so the archive sizes checked below do not
    // vary with them.
    QRandomGenerator g(7);
    // Whole words of four bytes are written and the array starts uninitialized, so n has to be a
    // multiple of 4, as 6 MiB and 2 MiB are.
    for (qsizetype i = 0; i + 4 <= n; i += 4) {
        const quint32 v = g.generate();
        memcpy(b.data() + i, &v, 4);
    }
    return b;
}

class RestoreBoundsTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        // With the note table empty, the counts and the longest title seen later come from the
        // restores alone.
        ASSERT_TRUE(gDBAccess->exec("DELETE FROM note"));
    }
    // Opening for writing truncates, so each call replaces the h.qlb before it. A failed ASSERT in
    // here leaves put() but not the test that called it; the restore that follows would then show
    // it.
    void put(const QByteArray& archive)
    {
        QDir().mkpath(DataHome::documents());
        QFile f(documentsFile("h.qlb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(archive);
    }
    // Restores Documents/h.qlb; *grew: how far the peak resident size rose
    // above what was resident before (-1 when the peak cannot be reset).
    int restoreMeasured(qint64* grew)
    {
        // The peak is reset and the resident size read right before the restore, after the archive
        // was built and written, so a peak reached while building it does not count. With 180 MB
        // resident before and a peak of 210 MB, grew is 30 MB.
        const bool measured = PeakMemory::resetPeak();
        const qint64 before = PeakMemory::resident();
        const int result = restore(0, "h.qlb");
        *grew = measured ? PeakMemory::peak() - before : -1;
        return result;
    }
    // The store's longest note title.
    qint64 longestTitle()
    {
        // max() over no rows is NULL, which coalesce turns into 0, so an empty store passes the
        // bound too.
        return TestDB::scalar(dbPath(), "SELECT coalesce(max(length(title)), 0) FROM note").toLongLong();
    }
    // A restore of 20 ordinary notes: all merged, with their own titles and texts.
    void restoreTwentyNotes()
    {
        QList<std::pair<QString, QByteArray>> entries;
        QStringList items;
        for (int i = 1; i <= 20; ++i) {
            // A note's text is found by its idx: text_7.txt belongs to the item whose idx is 7,
            // which the last check of this method confirms.
            entries << std::pair<QString, QByteArray>{QStringLiteral("text_%1.txt").arg(i),
                                                      QStringLiteral("Text of note %1").arg(i).toUtf8()};
            items << noteItem(i, 0, QStringLiteral("Note %1").arg(i));
        }
        entries << std::pair<QString, QByteArray>{"noteinfo.xml", indexXml({}, items)};
        ASSERT_TRUE(makeArchive(documentsFile("twenty.qlb"), entries, kDefaultPassword));
        // Notes of the crafted restore may still be there, so the difference is checked: 1 becomes
        // 21 after a merged note, 0 becomes 20 after a refusal.
        const int before = noteCount();
        ASSERT_EQ(restore(0, "twenty.qlb"), BackupFunction::kMerged);
        EXPECT_EQ(engine->report().notesMerged, 20);
        EXPECT_EQ(noteCount(), before + 20);
        // Looks the note up by title, so the store must hold no other "Note 7" when this method is
        // called.
        EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT text FROM note WHERE title = 'Note 7'"), "Text of note 7");
    }
};

// Peak growth allowed while a crafted index is read: a small part of what
// the old reading took (2.3 GB), and far below the index itself.
constexpr qint64 kPeakBound = 100LL << 20;

} // namespace

TEST_F(RestoreBoundsTest, AnIndexOfUnknownElementsIsReadWithoutHoldingIt)
{
    const qint64 indexBytes = 250LL << 20;   // just under the index's bound
    // Left open on purpose: the filling sits inside this item, and the tail of each case closes
    // it. The title stands before the filling, so it has already been read when the huge part
    // begins.
    const QByteArray item = "<noteitem><idx>1</idx><folderidx>0</folderidx><title>Kept</title>";
    const struct {
        const char* label;
        // A filling of 64 bytes (9 + 45 + 10) goes 786,432 times into 48 MiB without a rest, so
        // the last unknown element is whole and the index stays well-formed.
        Index index;
        int result;
        BackupReport::Failure failure;
    } cases[] = {
        // One element of 250 MiB: refused, as no value the app writes comes near.
        {"one unknown element of 250 MiB",
         {kHead + item + "<unknown>", "x", indexBytes, "</unknown></noteitem>" + kTail},
         BackupFunction::kIndexUnreadable, BackupReport::Failure::IndexBeyondLimits},
        // Many small ones: passed over as they are read.
        {"unknown elements of 64 bytes, 48 MiB in all",
         {kHead + item, "<unknown>" + QByteArray(45, 'x') + "</unknown>", 48LL << 20, "</noteitem>" + kTail},
         BackupFunction::kMerged, BackupReport::Failure::None},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(gDBAccess->exec("DELETE FROM note"));
        // Taken after the notes are deleted and before the restore, so an equal snapshot later
        // means that the refused restore changed nothing in it.
        const QString storeBefore = StoreFaults::snapshot(*gDBAccess);
        CraftedZip zip;
        zip.add("text_1.txt", true, bytes("Body"));
        zip.add("noteinfo.xml", true, indexSource(c.index));
        // What once lifted the archive just over the unpacking budget.
        zip.add("padding.bin", false, bytes(padding(6 << 20)));
        const QByteArray archive = zip.finish();
        // 6 MiB of this is padding that does not shrink, which leaves less than 2 MiB for the
        // index: the 250 MiB have to deflate by more than 125 times.
        EXPECT_LT(archive.size(), 8 << 20) << c.label;
        put(archive);

        qint64 grew = 0;
        EXPECT_EQ(restoreMeasured(&grew), c.result) << c.label;
        EXPECT_EQ(engine->report().failure, c.failure) << c.label;
        if (c.result == BackupFunction::kMerged) {
            EXPECT_EQ(noteCount(), 1) << c.label;
            EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT title FROM note"), "Kept") << c.label;
        } else {
            EXPECT_EQ(StoreFaults::snapshot(*gDBAccess), storeBefore) << c.label;
        }
        // A negative value means that the peak could not be reset; the memory bound is then
        // skipped while the checks of the outcome still hold.
        if (grew >= 0) {
            EXPECT_LT(grew, kPeakBound) << c.label << ": the peak grew by " << grew << " bytes";
        }
    }
    restoreTwentyNotes();
}

TEST_F(RestoreBoundsTest, ATitleOf120MiBIsCutAndLeavesNothingBehind)
{
    const QByteArray head = kHead + "<noteitem><idx>1</idx><folderidx>0</folderidx><title>";
    // The item is closed after the title, so the reader has to run through all 120 MiB and still
    // find the elements that follow.
    const QByteArray tail = "</title><tags>a,b</tags></noteitem>" + kTail;
    CraftedZip zip;
    zip.add("text_1.txt", true, bytes("Body of the long-titled note"));
    zip.add("noteinfo.xml", true, indexSource({head, "T", 120LL << 20, tail}));
    zip.add("padding.bin", false, bytes(padding(2 << 20)));
    const QByteArray archive = zip.finish();
    // Less than 1 MiB remains beside the 2 MiB of padding, so the title deflates by more than 120
    // times.
    EXPECT_LT(archive.size(), 3 << 20);
    put(archive);

    qint64 grew = 0;
    ASSERT_EQ(restoreMeasured(&grew), BackupFunction::kMerged);
    EXPECT_EQ(noteCount(), 1);
    // The title is cut, not dropped: exactly the first kMaxTitleLength characters are kept.
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT title FROM note"),
              QString(NoteIndexXml::kMaxTitleLength, QLatin1Char('T')));
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT text FROM note"), "Body of the long-titled note");
    if (grew >= 0) {
        // The bound of 100 MiB lies below the title's own 120 MiB, so holding the title whole
        // would break it even at one byte a character.
        EXPECT_LT(grew, kPeakBound) << "the peak grew by " << grew << " bytes";
    }
    // The home holds no huge title afterwards, and the next restore is ordinary.
    EXPECT_LE(longestTitle(), NoteIndexXml::kMaxTitleLength);
    restoreTwentyNotes();
    // The cut note is still in the store beside the twenty, so this maximum covers 21 notes.
    EXPECT_LE(longestTitle(), NoteIndexXml::kMaxTitleLength);
}

TEST_F(RestoreBoundsTest, ABackupOfRepetitiveTextsRestores)
{
    // 2,000 notes of 100 KB of repeated lines: the archive is about a
    // four-hundredth of what it unpacks to.
    constexpr int kNotes = 2000;
    const QString line = QStringLiteral("The same line of the weekly plan, again and again.\n");
    // The division rounds down to whole lines: 51 characters go 2,007 times into 102,400, which
    // gives 102,357. The text is plain ASCII, so characters and UTF-8 bytes are equal in number.
    const QString text = line.repeated(100 * 1024 / line.size());
    for (int i = 1; i <= kNotes; ++i) {
        Data_Note n;
        n.setTitle(QStringLiteral("Plan %1").arg(i));
        n.setSettitle(1);
        // The numbered first line makes each text differ from the others, so the last check can
        // tell note 1234's text from a neighbour's.
        addNote(n, QStringLiteral("Plan %1\n").arg(i) + text);
    }
    const QString name = backup(0);
    ASSERT_FALSE(name.isEmpty());
    const qint64 archiveBytes = QFileInfo(documentsFile(name)).size();
    // 2,000 * 102,357 is 204,714,000 bytes of text, so the archive has to be smaller than
    // 1,023,570 bytes. That keeps the test at a ratio above 200, where a limit on the compression
    // ratio could wrongly refuse an honest backup.
    EXPECT_LT(archiveBytes * 200, qint64(kNotes) * text.size());

    QFile f(documentsFile(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Read into memory before freshStore(), so the restore does not depend on the file outliving
    // the change of store; put() writes it back as h.qlb.
    const QByteArray archive = f.readAll();
    f.close();

    freshStore();
    put(archive);
    ASSERT_EQ(restore(0, "h.qlb"), BackupFunction::kMerged) << engine->report().detail.toStdString();
    EXPECT_EQ(engine->report().notesMerged, kNotes);
    EXPECT_EQ(noteCount(), kNotes);
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT text FROM note WHERE title = 'Plan 1234'"),
              QStringLiteral("Plan 1234\n") + text);
}

TEST_F(RestoreBoundsTest, IndexesOfThreeMillionItemsAreRefusedByTheirCountBeforeTheyAreHeld)
{
    const struct {
        const char* label;
        Index index;
        BackupReport::Failure failure;
    } cases[] = {
        // 33 MB of index in an archive of about 150 kB.
        {"3,000,000 empty note items", {kHead, "<noteitem/>", 3000000LL * 11, kTail},
         BackupReport::Failure::IndexTooManyNotes},
        // 39 MB of index in an archive of about 180 kB.
        {"3,000,000 empty folder items",
         {"<velvetquilobackup><packversion>1</packversion><folder>", "<folderitem/>", 3000000LL * 13,
          "</folder><note></note></velvetquilobackup>"},
         BackupReport::Failure::IndexTooManyFolders},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears the twenty notes that the case before left, so that "Note 7" is again found once.
        ASSERT_TRUE(gDBAccess->exec("DELETE FROM note"));
        CraftedZip zip;
        zip.add("noteinfo.xml", true, indexSource(c.index));
        const QByteArray archive = zip.finish();
        EXPECT_LT(archive.size(), 256 << 10);
        put(archive);
        const QString storeBefore = StoreFaults::snapshot(*gDBAccess);

        qint64 grew = 0;
        // Both cases give the same result code; the failure in the report tells notes from
        // folders.
        EXPECT_EQ(restoreMeasured(&grew), BackupFunction::kIndexUnreadable);
        EXPECT_EQ(engine->report().failure, c.failure);
        EXPECT_EQ(StoreFaults::snapshot(*gDBAccess), storeBefore);
        // A missing measurement ends the test here, where the tests above pass over it: the
        // failure alone would not show that the items were refused before they were held.
        ASSERT_GE(grew, 0) << "the peak resident size cannot be measured here";
        // 32 MiB shared among 3,000,000 items is about 11 bytes each, no more than the text
        // "<noteitem/>" itself, so a list holding an object for each item could not stay below it.
        EXPECT_LT(grew, 32LL << 20) << "the peak grew by " << grew << " bytes";
        restoreTwentyNotes();
    }
}

TEST_F(RestoreBoundsTest, FoldersAndTagsAreBoundedInAllBeforeAnythingChanges)
{
    const int most = int(RestoreXMLParser::kMaxTags);
    // Notes carrying these names, as many a note as a note takes.
    auto tagged = [](const QStringList& names) {
        QStringList items;
        // The names are spread over as many notes as needed, because a note keeps no more than
        // kMaxTagsPerNote of them and the total would otherwise fall short. mid() stops at the end
        // of the list, so the last note takes the rest.
        for (qsizetype at = 0; at < names.size(); at += NoteIndexXml::kMaxTagsPerNote) {
            const QString tags = names.mid(at, NoteIndexXml::kMaxTagsPerNote).join(QLatin1Char(','));
            // Numbering starts again at 1 in each call, so the case that joins three lists has
            // three items with idx 1. It expects a refusal, and no note of it is looked up.
            const int i = int(items.size()) + 1;
            items << noteItem(i, 0, QStringLiteral("Tagged %1").arg(i),
                              "<tags>" + NoteIndexXml::escapeText(tags) + "</tags>");
        }
        return items;
    };
    auto folders = [](qsizetype n) {
        QStringList items;
        for (int i = 1; i <= n; ++i)
            items << folderItem(i, QStringLiteral("Folder %1").arg(i));
        return items;
    };
    using Failure = BackupReport::Failure;
    // The bounds are tried from both sides, so a limit off by one fails in either direction. In
    // the last case most - 1 names and two more make most + 1; if the two accented letters were
    // folded into one tag, the count would be just most and the index would be restored.
    const struct {
        const char* label;
        QStringList folderItems;
        QStringList noteItems;
        Failure failure;   // None: restored
        int folders;       // made when restored
        int tags;
    } cases[] = {
        {"folders at the bound", folders(RestoreXMLParser::kMaxFolders), {noteItem(1, 7, "In folder 7")},
         Failure::None, int(RestoreXMLParser::kMaxFolders), 0},
        {"folders one past", folders(RestoreXMLParser::kMaxFolders + 1), {noteItem(1, 7, "In folder 7")},
         Failure::IndexTooManyFolders, 0, 0},
        {"tags at the bound", {}, tagged(numberedNames("t", most)), Failure::None, 0, most},
        // The store takes a name in other ASCII capitals as the same tag.
        {"tags at the bound, each again in capitals", {},
         tagged(numberedNames("t", most) + numberedNames("T", most)), Failure::None, 0, most},
        {"tags one past", {}, tagged(numberedNames("t", most + 1)), Failure::IndexTooManyTags, 0, 0},
        // Only ASCII letters fold: a small and a capital e acute, on two notes, make two tags.
        {"tags one past by a letter beyond ASCII in capitals", {},
         tagged(numberedNames("t", most - 1)) + tagged({QString::fromUtf8("\u00e9")})
             + tagged({QString::fromUtf8("\u00c9")}),
         Failure::IndexTooManyTags, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        freshStore();
        // Folders are compared by difference, in case a fresh store has some already; the tag list
        // is counted outright and so has to start empty.
        const int foldersBefore = folderCount();
        const QString storeBefore = StoreFaults::snapshot(*gDBAccess);
        ASSERT_TRUE(makeArchive(documentsFile("b.qlb"), {{"noteinfo.xml", indexXml(c.folderItems, c.noteItems)}},
                                kDefaultPassword));
        const int result = restore(0, "b.qlb");
        EXPECT_EQ(engine->report().failure, c.failure) << engine->report().detail.toStdString();
        if (c.failure == Failure::None) {
            EXPECT_EQ(result, BackupFunction::kMerged);
            EXPECT_EQ(noteCount(), c.noteItems.size());
            EXPECT_EQ(folderCount() - foldersBefore, c.folders);
            EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT count(*) FROM taglist").toInt(), c.tags);
        } else {
            EXPECT_EQ(result, BackupFunction::kIndexUnreadable);
            // The notes and folders of a refused index must not be stored in part, so the bound
            // has to be checked over the whole index before the first write.
            EXPECT_EQ(StoreFaults::snapshot(*gDBAccess), storeBefore);
        }
    }
}

TEST_F(RestoreBoundsTest, AnIndexTooLargeInAllIsRefusedForItsSizeNotForALongValue)
{
    // Notes whose extra text is as long as a value may be: no value is too
    // long, yet 260 of them take more than the folders and notes may.
    const QByteArray item = "<noteitem><idx>1</idx><folderidx>0</folderidx><title>Long</title><extratext3>"
                          + QByteArray(NoteIndexXml::kMaxValueLength, 'x') + "</extratext3></noteitem>";
    // Text is held as UTF-16, two bytes a character, which is where the factor 2 comes from. If a
    // change to either constant made 260 notes too few, the test would stop here and not fail
    // later with a misleading outcome.
    ASSERT_GT(260 * 2 * NoteIndexXml::kMaxValueLength, RestoreXMLParser::kMaxReadBytes);
    CraftedZip zip;
    zip.add("noteinfo.xml", true, indexSource({kHead, item, 260LL * item.size(), kTail}));
    put(zip.finish());
    const QString storeBefore = StoreFaults::snapshot(*gDBAccess);

    EXPECT_EQ(restore(0, "h.qlb"), BackupFunction::kIndexUnreadable);
    // A value of exactly kMaxValueLength is allowed, so the failure must name the sum and not
    // IndexBeyondLimits.
    EXPECT_EQ(engine->report().failure, BackupReport::Failure::IndexTooLarge);
    EXPECT_EQ(StoreFaults::snapshot(*gDBAccess), storeBefore);
}

TEST_F(RestoreBoundsTest, DatesAreTakenOnlyAsTheAppWritesThem)
{
    QStringList items;
    int idx = 0;
    for (const DateCase& c : kDateCases) {
        const QString value = NoteIndexXml::escapeText(QString::fromUtf8(c.text));
        // %2 puts the same text into all three date fields. Value and title go in through one
        // arg() call, which fills both places at once: a "%20" in the escaped title, or a percent
        // sign in the value, is then not taken for a placeholder.
        items << QStringLiteral("<noteitem><idx>%1</idx><folderidx>0</folderidx><regdate>%2</regdate>"
                                "<title>%3</title><duedate>%2</duedate><createdate>%2</createdate></noteitem>")
                     .arg(++idx)
                     .arg(value, NoteIndexXml::escapeTitle(QString::fromUtf8(c.label)));
    }
    ASSERT_TRUE(makeArchive(documentsFile("dates.qlb"), {{"noteinfo.xml", indexXml({}, items)}}, kDefaultPassword));
    ASSERT_EQ(restore(0, "dates.qlb"), BackupFunction::kMerged) << engine->report().detail.toStdString();
    // A date that is not taken costs the note its date, not its place: the number of notes is that
    // of the cases.
    ASSERT_EQ(noteCount(), kDateCases.size());
    for (const DateCase& c : kDateCases) {
        // The title carries the label because the idx a note gets in the store need not be the one
        // in the index. The label goes into the SQL text as it is, so it must not contain a single
        // quote.
        const int stored =
            TestDB::scalar(dbPath(), QStringLiteral("SELECT idx FROM note WHERE title = '%1'").arg(c.label)).toInt();
        const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(stored);
        ASSERT_TRUE(n.has_value()) << c.label;
        // A date not taken is no date: the store keeps 0, as for a new note.
        const NoteDate expected = c.kept.value_or(0.0);
        EXPECT_EQ(n->regdate(), expected) << c.label;
        EXPECT_EQ(n->createdate(), expected) << c.label;
        EXPECT_EQ(n->duedate(), expected) << c.label;
    }
}

TEST_F(RestoreBoundsTest, ANoteTakesNoMoreTagsThanTheBound)
{
    const QList<TagCase> cases = tagCases();
    QStringList items;
    // A set, because a name kept on several notes is one row of taglist.
    QSet<QString> allKept;
    for (int i = 0; i < cases.size(); ++i) {
        items << noteItem(i + 1, 0, cases[i].label, "<tags>" + NoteIndexXml::escapeText(cases[i].names) + "</tags>");
        for (const QString& name : cases[i].kept)
            allKept.insert(name);
    }
    ASSERT_TRUE(makeArchive(documentsFile("tags.qlb"), {{"noteinfo.xml", indexXml({}, items)}}, kDefaultPassword));
    ASSERT_EQ(restore(0, "tags.qlb"), BackupFunction::kMerged) << engine->report().detail.toStdString();
    QStringList cut;
    for (const TagCase& c : cases) {
        const int stored =
            TestDB::scalar(dbPath(), QStringLiteral("SELECT idx FROM note WHERE title = '%1'").arg(c.label)).toInt();
        // The stored tags are sorted before the comparison, so kept has to be listed in that same
        // order in the cases.
        EXPECT_EQ(sorted(gDBAccess->getTagsFromNote(stored)), c.kept) << c.label.toStdString();
        if (c.cut)
            cut << c.label;
    }
    EXPECT_EQ(TestDB::scalar(dbPath(), "SELECT count(*) FROM taglist").toInt(), allKept.size());
    // The notes that kept only their first tags are named in the outcome.
    EXPECT_EQ(sorted(engine->report().tagsCutNotes), sorted(cut));
}

TEST(RestoreIndexGate, PiecesSplitAnywhereReadAsTheWholeText)
{
    // Raw ampersands, references and a surrogate pair split at every place.
    const QString xml = QString::fromUtf8(
        "<?xml version=\"1.0\"?><!-- made by hand --><velvetquilobackup><packversion>1</packversion><folder>"
        "<folderitem><idx>3</idx><title>Tom%20&amp;%20Jerry</title></folderitem></folder><note><noteitem>"
        "<idx>1</idx><folderidx>3</folderidx><title>A%20&amp;%20B</title><tags>R&D,caf\u00e9 \U0001F600</tags>"
        "<mapinfo>1|2|Smith &amp; Sons & Co|m.jpg</mapinfo><extratext3>&#x41;&lt;</extratext3></noteitem>"
        "</note></velvetquilobackup>");
    // The callback hands the names back unchanged, so tags() can be compared with the text of the
    // index.
    const RestoreXMLParser whole([](const QString& names) { return names; });
    RestoreIndex expected;
    ASSERT_TRUE(whole.parse(xml, &expected));
    ASSERT_EQ(expected.notes.size(), 1);
    EXPECT_EQ(expected.folders.value(0).title(), "Tom & Jerry");
    EXPECT_EQ(expected.notes[0].title(), "A & B");
    EXPECT_EQ(expected.notes[0].tags(), QString::fromUtf8("R&D,caf\u00e9 \U0001F600"));
    EXPECT_EQ(expected.notes[0].extratext3(), "A<");
    EXPECT_EQ(expected.files.value(1).mapinfo, "1|2|Smith & Sons & Co|m.jpg");
    // Both ends are included, so an empty first piece and an empty last one are tried as well. The
    // split counts UTF-16 units and so also falls between the two halves of the emoji. Just after
    // the "&" of "R&D" the parser cannot yet tell whether a reference begins, and has to wait for
    // the next piece.
    for (qsizetype split = 0; split <= xml.size(); ++split) {
        RestoreXMLParser parser([](const QString& names) { return names; });
        ASSERT_TRUE(parser.feed(QStringView(xml).left(split))) << split;
        ASSERT_TRUE(parser.feed(QStringView(xml).mid(split))) << split;
        RestoreIndex got;
        ASSERT_TRUE(parser.finish(&got)) << split;
        ASSERT_EQ(got.notes.size(), 1) << split;
        // The comparison covers the whole note; mapinfo is kept apart in files, under the item's
        // idx, and so needs its own check.
        EXPECT_EQ(got.notes[0], expected.notes[0]) << split;
        EXPECT_EQ(got.folders.value(0).title(), "Tom & Jerry") << split;
        EXPECT_EQ(got.files.value(1).mapinfo, expected.files.value(1).mapinfo) << split;
    }
}

TEST(RestoreIndexGate, ValuesAndMarkupAreBounded)
{
    using Problem = RestoreXMLParser::Problem;
    const QString item = "<velvetquilobackup><note><noteitem><idx>1</idx>%1</noteitem></note></velvetquilobackup>";
    const qsizetype most = NoteIndexXml::kMaxValueLength;
    // The length of a value runs on across a comment: most characters, "<!--c-->" and one more are
    // one too many. A ">" inside quotes does not end a tag, so the 5,000 of them all count as
    // markup. The 20 nested elements come on top of the three already open around them.
    const struct {
        const char* label;
        QString xml;
        Problem problem;
    } cases[] = {
        {"tags at the bound", item.arg("<tags>" + QString(most, 'a') + "</tags>"), Problem::None},
        {"tags one past", item.arg("<tags>" + QString(most + 1, 'a') + "</tags>"), Problem::BeyondLimits},
        {"tags of references past", item.arg("<tags>" + QString("&amp;").repeated(most + 1) + "</tags>"),
         Problem::BeyondLimits},
        {"tags past around a comment", item.arg("<tags>" + QString(most, 'a') + "<!--c-->a</tags>"),
         Problem::BeyondLimits},
        {"unknown element past", item.arg("<x>" + QString(most + 1, 'a') + "</x>"), Problem::BeyondLimits},
        {"long title: cut, not refused", item.arg("<title>" + QString(4 * most, 'a') + "</title>"), Problem::None},
        {"long tag name", item.arg("<" + QString(5000, 'a') + "/>"), Problem::BeyondLimits},
        {"long attribute", item.arg("<a b=\"" + QString(5000, '>') + "\"/>"), Problem::BeyondLimits},
        {"long comment", item.arg("<!--" + QString(IndexTextGate::kMaxMarkupLength, 'c') + "-->"),
         Problem::BeyondLimits},
        {"deep", item.arg(QString("<a>").repeated(20) + QString("</a>").repeated(20)), Problem::BeyondLimits},
        {"doctype", "<!DOCTYPE a []>" + item.arg(""), Problem::Declaration},
        {"entity in lower case", item.arg("<!entity x 'y'>"), Problem::Declaration},
        {"undeclared entity", item.arg("<title>&lol;</title>"), Problem::Malformed},
        {"not closed", "<velvetquilobackup><note>", Problem::Malformed},
    };
    for (const auto& c : cases) {
        RestoreXMLParser parser([](const QString& names) { return names; });
        // What feed() returns is not looked at, and pieces go on arriving after a refusal; the
        // problem found first still has to be the one reported at the end.
        for (qsizetype at = 0; at < c.xml.size(); at += 1000)
            parser.feed(QStringView(c.xml).mid(at, 1000));
        RestoreIndex index;
        EXPECT_EQ(parser.finish(&index), c.problem == Problem::None) << c.label;
        EXPECT_EQ(parser.problem(), c.problem) << c.label;
        if (c.problem == Problem::None) {
            EXPECT_LE(index.notes.value(0).title().size(), NoteIndexXml::kMaxTitleLength) << c.label;
        }
    }
}

TEST(RestoreIndexGate, NotesAreCountedWithoutBeingHeldAndRefusedPastTheBound)
{
    using Keeps = RestoreXMLParser::Keeps;
    using Problem = RestoreXMLParser::Problem;
    // All items carry the same idx, and each still counts as a note: three fed give three in
    // index.notes.
    const QString item = QStringLiteral("<noteitem><idx>1</idx><title>T</title></noteitem>");
    const struct {
        const char* label;
        Keeps keeps;
        qsizetype notes;
        Problem problem;
    } cases[] = {
        {"counted: at the bound", Keeps::CountOnly, RestoreXMLParser::kMaxNotes, Problem::None},
        {"counted: one past", Keeps::CountOnly, RestoreXMLParser::kMaxNotes + 1, Problem::TooManyNotes},
        {"read: a few", Keeps::Items, 3, Problem::None},
        {"read: one past", Keeps::Items, RestoreXMLParser::kMaxNotes + 1, Problem::TooManyNotes},
    };
    for (const auto& c : cases) {
        RestoreXMLParser parser([](const QString& names) { return names; }, c.keeps);
        parser.feed(u"<velvetquilobackup><folder><folderitem><idx>1</idx></folderitem></folder><note>");
        const QString block = item.repeated(1000);
        qsizetype fed = 0;
        // Blocks of 1,000 as long as a whole one fits, then the rest in one piece: for 3 notes no
        // block is fed and the rest is 3.
        for (; fed + 1000 <= c.notes; fed += 1000)
            parser.feed(block);
        parser.feed(item.repeated(c.notes - fed));
        parser.feed(u"</note></velvetquilobackup>");
        RestoreIndex index;
        EXPECT_EQ(parser.finish(&index), c.problem == Problem::None) << c.label;
        EXPECT_EQ(parser.problem(), c.problem) << c.label;
        if (c.problem == Problem::None) {
            EXPECT_EQ(parser.noteCount(), c.notes) << c.label;
            // Counting keeps nothing.
            EXPECT_EQ(index.notes.size(), c.keeps == Keeps::Items ? c.notes : 0) << c.label;
            EXPECT_EQ(index.folders.size(), c.keeps == Keeps::Items ? 1 : 0) << c.label;
        } else {
            // The item that goes past the bound is itself counted, so the count stands one above
            // it.
            EXPECT_EQ(parser.noteCount(), RestoreXMLParser::kMaxNotes + 1) << c.label;
        }
    }
}

TEST(RestoreIndexGate, ItemsAreKeptInOneReadingWhileTheyAreCompact)
{
    using Keeps = RestoreXMLParser::Keeps;
    using Problem = RestoreXMLParser::Problem;
    QString written;
    for (int i = 1; i <= 1000; ++i) {
        Data_Note note;
        note.setIdx(i);
        note.setTitle(QStringLiteral("Note %1").arg(i));
        written += QLatin1String("<noteitem>");
        // The items come from the app's own writer, so the first case measures the size a real
        // index has and not that of a hand-made one.
        NoteIndexXml::appendNoteChildren(written, note, {}, QStringLiteral("work,home"), true);
        written += QLatin1String("</noteitem>");
    }
    // An empty item takes a few characters in the index but a whole object when held, so such an
    // index is not compact. Being dropped is not a refusal: the second case still finishes without
    // a problem, with its items counted but not held.
    const struct {
        const char* label;
        QString folders;
        QString notes;
        Problem problem;
        bool dropped;
        qsizetype noteCount;
        qsizetype folderCount;
    } cases[] = {
        {"as the app writes them", folderItem(1, "Work").repeated(10), written, Problem::None, false, 1000, 10},
        {"empty items", QStringLiteral("<folderitem/>").repeated(10), QStringLiteral("<noteitem/>").repeated(1000),
         Problem::None, true, 1000, 10},
        {"empty folders past the bound", QStringLiteral("<folderitem/>").repeated(RestoreXMLParser::kMaxFolders + 1),
         {}, Problem::TooManyFolders, true, 0, RestoreXMLParser::kMaxFolders + 1},
    };
    for (const auto& c : cases) {
        // The tag-info form the store makes of the names.
        RestoreXMLParser parser([](const QString& names) { return "00000|" + names.split(',').join("|00000|"); },
                                Keeps::ItemsWhileCompact);
        const QString xml = "<velvetquilobackup><folder>" + c.folders + "</folder><note>" + c.notes
                          + "</note></velvetquilobackup>";
        for (qsizetype at = 0; at < xml.size(); at += 4096)
            parser.feed(QStringView(xml).mid(at, 4096));
        RestoreIndex index;
        EXPECT_EQ(parser.finish(&index), c.problem == Problem::None) << c.label;
        EXPECT_EQ(parser.problem(), c.problem) << c.label;
        EXPECT_EQ(parser.dropped(), c.dropped) << c.label;
        // Counting goes on after the items were dropped: the second case still reports 1,000 notes
        // and 10 folders.
        EXPECT_EQ(parser.noteCount(), c.noteCount) << c.label;
        EXPECT_EQ(parser.folderCount(), c.folderCount) << c.label;
        // Kept when compact; nothing held once dropped.
        EXPECT_EQ(index.notes.size(), c.dropped ? 0 : c.noteCount) << c.label;
        EXPECT_EQ(index.folders.size(), c.dropped ? 0 : c.folderCount) << c.label;
        if (c.problem == Problem::None) {
            // All 1,000 notes carry the same two names, so the distinct tags are 2; once dropped,
            // the names are let go with the items.
            EXPECT_EQ(parser.tagCount(), c.dropped ? 0 : 2) << c.label;
        }
    }
}

TEST(RestoreIndexGate, TooManyItemsAreRefused)
{
    // Items of a title of 1,000 characters each, each costing a whole note
    // and its title in memory: refused by what they take, far fewer than
    // kMaxNotes (empty items are refused by their count).
    RestoreXMLParser parser([](const QString& names) { return names; });
    parser.feed(u"<velvetquilobackup><note>");
    const QString items = ("<noteitem><title>" + QString(1000, 'T') + "</title></noteitem>").repeated(10000);
    // The least an item takes is a Data_Note and its 1,000 characters at two bytes each. Dividing
    // the bound by that and adding 1 gives a number of items that surely exceeds it.
    const qint64 itemsNeeded = RestoreXMLParser::kMaxReadBytes / qint64(sizeof(Data_Note) + 2 * 1000) + 1;
    // Ensures that the bound on the number of notes cannot be reached first, even with one more
    // batch of 10,000; otherwise TooManyNotes would be a right answer as well.
    ASSERT_LT(itemsNeeded + 10000, RestoreXMLParser::kMaxNotes);
    bool refused = false;
    // Feeding stops at the first refusal, and finish() is not called: the parser has to refuse
    // while the text is still coming in, not at its end.
    for (qint64 fed = 0; fed < itemsNeeded + 10000 && !refused; fed += 10000)
        refused = !parser.feed(items);
    EXPECT_TRUE(refused);
    EXPECT_EQ(parser.problem(), RestoreXMLParser::Problem::TooMuchInAll);
}
