// A whole store through an archive and back into an empty store: folders,
// every kind of note, texts, tags, pictures and the awkward titles and texts;
// then the same archive again, which merges nothing.

#include "BackupFixture.h"

#include "platform/core/DataHome.h"

#include <QFile>

#include <algorithm>

namespace {

// A note as the test puts it in. Text and attachments sit beside the Data_Note because they reach
// the store through separate arguments and calls. The initialisers below fill the struct by
// position, so a new member belongs at the end.
struct SourceNote {
    Data_Note note;
    QString text;
    QStringList photos, drawings;
    QString map;          // the map column
    QString attachinfo;
};

// Gives the fields telling values, such as 11, -12 and 13 for the three extraints, so that a swap
// or a lost sign shows in expectSameFields(). The half second in regdate catches a cut to whole
// seconds.
Data_Note baseNote(int kind, int folder, const QString& title)
{
    Data_Note n;
    n.setNoteType(kind);
    n.setFolderidx(folder);
    n.setTitle(title);
    n.setSettitle(1);
    n.setRegdate(1780000000.5);
    n.setCreatedate(1779000000.0);
    n.setFontidx(2);
    n.setFontsize(20);
    n.setBgidx(3);
    n.setExtraint1(11);
    n.setExtraint2(-12);
    n.setExtraint3(13);
    return n;
}

// Uses EXPECT throughout, so one run lists each field that differs, marked with the note's title.
// Times must match exactly. idx and folderidx are left out because a restore may number notes and
// folders anew; the caller compares the folder by its title.
void expectSameFields(const Data_Note& a, const Data_Note& b)
{
    const std::string t = a.title().toStdString();
    EXPECT_EQ(a.title(), b.title()) << t;
    EXPECT_EQ(a.settitle(), b.settitle()) << t;
    EXPECT_EQ(a.regdate(), b.regdate()) << t;
    EXPECT_EQ(a.createdate(), b.createdate()) << t;
    EXPECT_EQ(a.duedate(), b.duedate()) << t;
    EXPECT_EQ(a.fontidx(), b.fontidx()) << t;
    EXPECT_EQ(a.fontsize(), b.fontsize()) << t;
    EXPECT_EQ(a.bgidx(), b.bgidx()) << t;
    EXPECT_EQ(a.checked(), b.checked()) << t;
    EXPECT_EQ(a.notetype(), b.notetype()) << t;
    EXPECT_EQ(a.priority(), b.priority()) << t;
    EXPECT_EQ(a.status(), b.status()) << t;
    EXPECT_EQ(a.nodate(), b.nodate()) << t;
    EXPECT_EQ(a.editlock(), b.editlock()) << t;
    EXPECT_EQ(a.html(), b.html()) << t;
    EXPECT_EQ(a.repeatmode(), b.repeatmode()) << t;
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(a.repeatdayofweek(d), b.repeatdayofweek(d)) << t << " day " << d;
    EXPECT_EQ(a.repeatunit(), b.repeatunit()) << t;
    EXPECT_EQ(a.repeatcount(), b.repeatcount()) << t;
    EXPECT_EQ(a.alarm(), b.alarm()) << t;
    EXPECT_EQ(a.alarmvalunit(), b.alarmvalunit()) << t;
    EXPECT_EQ(a.alarmvalcount(), b.alarmvalcount()) << t;
    EXPECT_EQ(a.alarmeveryday(), b.alarmeveryday()) << t;
    EXPECT_EQ(a.extraint1(), b.extraint1()) << t;
    EXPECT_EQ(a.extraint2(), b.extraint2()) << t;
    EXPECT_EQ(a.extraint3(), b.extraint3()) << t;
    EXPECT_EQ(a.extratext3(), b.extratext3()) << t;
}

// Sorts its own copy, so tag lists can be compared whatever order the store returns them in.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

class RoundTripTest : public BackupTest {
protected:
    // The fixture store; fills `sources` and `folders` (title -> lock, sync).
    void buildSourceStore()
    {
        // The & in this title and the < in the third would damage the archive's XML if they were
        // written unescaped.
        const int work = addFolder("Work & Play");
        const int locked = addFolder("Secret", true);
        const int private_ = addFolder("Private <diary>", false, false);
        // Kept out of folderTitles below: the restore creates three folders, not four, and the
        // note inside this one comes back under folder 0.
        const int mirror = addMirrorFolder("Calendar mirror");

        // The round-trip test repeats these testBytes() arguments to work out the expected
        // contents, so change both places together.
        putFile("image", "photo_a.jpg", testBytes(40000, 1));
        putFile("image", "photo_b.jpg", testBytes(500, 2));
        putFile("draw", "draw_1.jpg", testBytes(3000, 3));
        putFile("map", "map_9.jpg", testBytes(2000, 4));

        // The map value has four parts, the last naming its picture file. Its three bars are what
        // hasMap in the test looks for.
        SourceNote a{baseNote(0, work, "Tom & Jerry"), "First line\nSecond & <third>", {"photo_a.jpg", "photo_b.jpg"},
                     {"draw_1.jpg"}, "37.5665|126.978|Seoul & <Jung-gu>|map_9.jpg", "IMAGE|3|IMAGE|10"};
        a.note.setHtml(0x1 | 0x10 | 0x100);
        // These four parts count as two tags, which the round-trip test checks by number.
        a.note.setTags("00000|R&D|00000|<b>");

        // The title already looks escaped. It must come back as these seven characters; one
        // unescape too many would turn it into a&b.
        SourceNote b{baseNote(1, locked, "a&amp;b"), QString::fromUtf8("\xE2\x98\x91 done\n\xE2\x97\xBB open"), {}, {}, {}, {}};
        b.note.setHtml(0x10000);
        b.note.setChecked(0);
        b.note.setPriority(5);
        b.note.setNodate(0);
        b.note.setDuedate(1782000000.0);   // after the pinned now: no roll-forward
        b.note.setRepeatmode(2);
        // Days 0 and 4 are set and the comparison walks all seven, so a shifted or an extra day
        // shows up as well as a lost one.
        b.note.setRepeatdayofweek(0, true);
        b.note.setRepeatdayofweek(4, true);
        b.note.setRepeatunit(1);
        b.note.setRepeatcount(2);
        b.note.setAlarm(true);
        b.note.setAlarmvalunit(2);
        b.note.setAlarmvalcount(30);
        b.note.setStatus(-15);
        b.note.setEditlock(1);
        b.note.setAlarmeveryday(1);

        SourceNote c{baseNote(3, private_, "100%"), "anniversary", {}, {}, {}, {}};
        // Plain text again, not markup: it has to return as four characters and not as a single <.
        c.note.setExtratext3("&lt;");
        c.note.setDuedate(1790000000.0);

        SourceNote d{baseNote(4, 0, QString::fromUtf8("\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xEB\xA9\x94\xEB\xAA\xA8")),
                     QString::fromUtf8("\xEC\x98\xA4\xEB\x8A\x98"), {}, {}, {}, {}};
        SourceNote e{baseNote(0, mirror, "In a mirror folder"), "", {}, {}, {}, {}};
        // This map value has only two bars, so hasMap is false for it and the test expects an
        // empty map after the restore.
        SourceNote f{baseNote(0, work, "Plain"), "plain text", {}, {}, "1|2|three parts", {}};

        sources = {a, b, c, d, e, f};
        for (SourceNote& s : sources) {
            const int idx = addNote(s.note, s.text);
            // Attachments are stored by idx, so the note's row has to exist first. A failing
            // ASSERT leaves only this helper, not the test that called it, and needs the helper to
            // return void.
            if (!s.photos.isEmpty()) {
                ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray(s.photos, idx, false));
            }
            if (!s.drawings.isEmpty()) {
                ASSERT_TRUE(gDBAccess->updateNoteAttachWithDrawArray(s.drawings, idx, false));
            }
            if (!s.map.isEmpty()) {
                ASSERT_TRUE(gDBAccess->updateNoteAttachWithMapInfo(s.map, idx, false));
            }
            if (!s.attachinfo.isEmpty()) {
                ASSERT_TRUE(gDBAccess->updateNoteAttachInfo(s.attachinfo, idx, false));
            }
            // The expected tags and fields are read back from the store after the attachments are
            // in. Whatever the store itself changes on saving is then not mistaken for a loss in
            // the archive.
            tagsByTitle[s.note.title()] = sorted(gDBAccess->getTagsFromNote(idx));
            storedByTitle[s.note.title()] = *gDBAccess->getNoteWithIdx(idx);
        }
        folderTitles = {{work, "Work & Play"}, {locked, "Secret"}, {private_, "Private <diary>"}};
    }

    QList<SourceNote> sources;
    // Both maps are keyed by title, so two source notes must not share one.
    QMap<QString, QStringList> tagsByTitle;
    QMap<QString, Data_Note> storedByTitle;
    // The keys are folder numbers of the source store and mean nothing in the restored one; only
    // the titles can be compared across the two.
    QMap<int, QString> folderTitles;
};

} // namespace

TEST_F(RoundTripTest, AStoreComesBackEqualIntoAnEmptyStoreAndASecondRestoreMergesNothing)
{
    buildSourceStore();
    QList<double> progress;
    const QString name = backup(0, &progress);
    ASSERT_FALSE(name.isEmpty()) << int(engine->report().failure);
    // The date is fixed text while the time follows the local zone, 10-13-20 in UTC. Both rest on
    // the fixture's pinned clock.
    EXPECT_EQ(name, "Quilo Backup 2026-6-9 " + QDateTime::fromSecsSinceEpoch(1781000000).toString("HH-mm-ss") + ".qlb");
    EXPECT_EQ(progress.first(), 0.0);
    EXPECT_EQ(progress.last(), 1.0);
    EXPECT_EQ(engine->report().notesWritten, sources.size());
    QFile archive(documentsFile(name));
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    // The archive is held in memory across freshStore() and written back under the same name, so
    // the restore does not depend on what becomes of the first documents folder.
    const QByteArray bytes = archive.readAll();
    EXPECT_TRUE(QDir(DataHome::quiloFolder() + "/backup").entryList(QDir::Files).isEmpty());

    freshStore();
    ASSERT_EQ(noteCount(), 0);
    putFile("image", "unrelated.jpg", "x");
    QDir().mkpath(DataHome::documents());
    QFile copy(documentsFile(name));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
    copy.close();

    progress.clear();
    ASSERT_EQ(restore(0, name, &progress), BackupFunction::kMerged) << int(engine->report().failure);
    EXPECT_EQ(progress.last(), 1.0);
    EXPECT_EQ(engine->report().notesMerged, sources.size());
    EXPECT_EQ(engine->report().foldersCreated, 3);
    EXPECT_FALSE(QFile::exists(DataHome::quiloFolder() + "/backup/temp"));
    EXPECT_TRUE(QFile::exists(documentsFile(name)));   // source 0 keeps the archive

    // Folders: what the index carries comes back; the sync switch too.
    for (const QString& title : folderTitles) {
        const QList<DBAccess::FolderRef> found = gDBAccess->getFoldersWithTitle(title);
        ASSERT_EQ(found.size(), 1) << title.toStdString();
        EXPECT_EQ(found[0]->iconidx(), 2);
        EXPECT_EQ(found[0]->themeidx(), 3);
        EXPECT_EQ(found[0]->fontsize(), 18);
        EXPECT_EQ(found[0]->listorder(), 2);
        EXPECT_EQ(found[0]->sync(), title != "Private <diary>") << title.toStdString();
    }
    EXPECT_TRUE(gDBAccess->getFoldersWithTitle("Calendar mirror").isEmpty());

    // Notes: every field, text, tag and file.
    const QList<Data_Note> restored = gDBAccess->getNoteListByFolderIdxFull(-1, 1, 0, std::nullopt, std::nullopt, true, true);
    // With equal counts, distinct titles and each source title found below, the notes match one to
    // one, so nothing extra can have come in.
    ASSERT_EQ(restored.size(), sources.size());
    for (const SourceNote& s : sources) {
        const auto it = std::find_if(restored.begin(), restored.end(),
                                     [&](const Data_Note& n) { return n.title() == s.note.title(); });
        ASSERT_NE(it, restored.end()) << s.note.title().toStdString();
        expectSameFields(storedByTitle[s.note.title()], *it);
        EXPECT_EQ(gDBAccess->getNoteTextByIdx(it->idx()), s.text);
        EXPECT_EQ(sorted(gDBAccess->getTagsFromNote(it->idx())), tagsByTitle[s.note.title()]);
        // value() gives an empty string for an unknown key. That happens for the note in folder 0
        // and for the one in the mirror folder, and both are expected in folder 0.
        const QString folderTitle = folderTitles.value(s.note.folderidx());
        if (folderTitle.isEmpty())
            EXPECT_EQ(it->folderidx(), 0) << s.note.title().toStdString();   // no folder, or one not here
        else
            EXPECT_EQ(gDBAccess->getFolderWithIdx(it->folderidx())->title(), folderTitle);
        // Splitting an empty string would otherwise give one empty part, and a note without photos
        // would not equal its empty list. The photos are not sorted, so their order has to survive
        // too.
        EXPECT_EQ(gDBAccess->getNoteAttachImage(it->idx()).split('|', Qt::SkipEmptyParts), s.photos);
        EXPECT_EQ(gDBAccess->getNoteAttachDraw(it->idx()).split('|', Qt::SkipEmptyParts), s.drawings);
        const bool hasMap = s.map.count('|') >= 3;
        EXPECT_EQ(gDBAccess->getNoteAttachMap(it->idx()), hasMap ? s.map : QString());
        EXPECT_EQ(gDBAccess->getNoteAttachInfo(it->idx()), s.attachinfo.isEmpty() ? QString() : s.attachinfo);
    }
    // Guards the tag comparison above, which would also pass if both sides were empty.
    EXPECT_EQ(gDBAccess->getTagsFromNote(gDBAccess->findNoteWithTitle("Tom & Jerry", sources[0].text)).size(), 2);
    EXPECT_EQ(fileBytes("image", "photo_a.jpg"), testBytes(40000, 1));
    EXPECT_EQ(fileBytes("image", "photo_b.jpg"), testBytes(500, 2));
    EXPECT_EQ(fileBytes("draw", "draw_1.jpg"), testBytes(3000, 3));
    EXPECT_EQ(fileBytes("map", "map_9.jpg"), testBytes(2000, 4));

    // The same archive again: every note is a duplicate, no folder is made.
    const QStringList filesBefore = allFiles();
    // Counted after the first restore, so any folder the second one makes shows as a difference.
    const int folders = folderCount();
    // A restore that finds only duplicates still returns kMerged; the report's counts tell the two
    // outcomes apart.
    ASSERT_EQ(restore(0, name), BackupFunction::kMerged);
    EXPECT_EQ(engine->report().notesMerged, 0);
    EXPECT_EQ(engine->report().duplicatesSkipped, sources.size());
    EXPECT_EQ(noteCount(), sources.size());
    EXPECT_EQ(folderCount(), folders);
    EXPECT_EQ(allFiles(), filesBefore);
}

// Kind 1 differs from kind 0 at both ends: the archive is not put in the documents folder, and
// restoring it removes it. The store is not emptied in between, so all six notes are duplicates,
// which shows that the removal does not depend on anything being merged.
TEST_F(RoundTripTest, AnArchiveOfTheWifiKindStaysInTheScratchFolderAndIsDeletedByItsRestore)
{
    buildSourceStore();
    const QString name = backup(1);
    ASSERT_FALSE(name.isEmpty());
    const QString path = DataHome::quiloFolder() + "/backup/" + name;
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(documentsFile(name)));
    // Restored into the same store: all duplicates, and the upload is gone.
    EXPECT_EQ(restore(1, name), BackupFunction::kMerged);
    EXPECT_EQ(engine->report().duplicatesSkipped, sources.size());
    EXPECT_FALSE(QFile::exists(path));
}
