// Tags: counts overall and per folder, the two tag forms, rename and delete,
// exact name matching.

#include "NotesFixture.h"

#include "store/StoreStartup.h"
#include "store/SyncBits.h"
#include "store/TagText.h"

#include "TagPairs.h"

#include <sqlite3.h>

namespace {

// How SQLite would run sql on the store's file: the details of its plan, joined.
QString planOf(const QString& path, const QString& sql)
{
    // Starts as null so that the sqlite3_close at the end is harmless even if the open yields no
    // handle at all.
    sqlite3* db = nullptr;
    QString plan;
    // A second connection, opened read-only: planning can't change the store under test, and
    // without the create flag a wrong path fails instead of making a new file. On failure the plan
    // stays empty, so a caller looking for an index name in it fails too.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // EXPLAIN QUERY PLAN only describes the statement, which is why a DELETE can be given here
        // on a read-only connection. Parameters may stay unbound.
        if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
            // Each row is one step of the plan; column 3 holds its readable detail, which names
            // the index used.
            while (sqlite3_step(st) == SQLITE_ROW)
                plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + QLatin1Char(';');
        }
        // Has to come before the close, since sqlite3_close refuses a connection that still has
        // statements. A null statement, left by a failed prepare, is accepted.
        sqlite3_finalize(st);
    }
    // Runs after a failed open as well, because SQLite usually hands out a handle even then.
    sqlite3_close(db);
    return plan;
}

} // namespace

// Works on the text alone, without a store. The forms are number|name pairs; in the stored form
// the names are empty, so "00001||00012||00007|" splits into 1, 12 and 7, each with an empty name.
TEST(TagTextTest, BothFormsReadAsPairs)
{
    struct Case {
        const char* text;
        QList<int> numbers;
        QStringList names;
    };
    // The edge cases are the last ones: a trailing bar adds no extra pair, empty text gives no
    // pairs, and a number without a bar still counts as a pair with an empty name.
    const Case cases[] = {
        {"00001||00012||00007|", {1, 12, 7}, {"", "", ""}},
        {"00001|work|00012|home", {1, 12}, {"work", "home"}},
        {"00000|new", {0}, {"new"}},
        {"00001|work|", {1}, {"work"}},
        {"", {}, {}},
        {"00003", {3}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QList<TagText::Pair> pairs = TagText::pairs(QString::fromUtf8(c.text));
        // Fatal on purpose: the loop below indexes numbers and names by the size of pairs.
        ASSERT_EQ(pairs.size(), c.numbers.size());
        for (int i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(pairs[i].number, c.numbers[i]);
            EXPECT_EQ(pairs[i].name, c.names[i]);
        }
    }
    // Each number is padded to five digits and followed by a bar, with one more bar between
    // entries. Cutting 12 out of the middle must therefore take its separator too, leaving
    // "00001||00007|".
    EXPECT_EQ(TagText::storedForm({1, 12, 7}), "00001||00012||00007|");
    EXPECT_EQ(TagText::storedForm({}), "");
    EXPECT_EQ(DBAccess::cutTagId("00001||00012||00007|", 12), "00001||00007|");
    EXPECT_EQ(DBAccess::cutTagId("00001|", 1), "");
    // 100001 has six digits and ends in 00001, so a plain text search for "00001|" would wrongly
    // find tag 1 in it.
    EXPECT_TRUE(TagText::containsNumber("00002||100001|", 100001));
    EXPECT_FALSE(TagText::containsNumber("00002||100001|", 1));
}

// One insert has to reach the note's tagids, the overall count in taglist and the per-folder count
// in foldertaglist. The number 00000 stands for a tag known only by name; the insert replaces it
// with the real idx.
TEST_F(NotesTest, NewNoteWithTwoNewTagsCountsThemEverywhere)
{
    addFolder(3, "Three");
    const int idx = insert(0, 3, "tagged", "00000|work|00000|home");
    const QString stored = gDBAccess->getTagIdsByNoteIdx(idx);
    const int work = gDBAccess->getTagIdFromName("work");
    const int home = gDBAccess->getTagIdFromName("home");
    EXPECT_EQ(stored, TagText::storedForm({work, home}));
    EXPECT_EQ(gDBAccess->getNoteWithIdx(idx)->tags(), stored);
    EXPECT_EQ(tagCount("work"), 1);
    EXPECT_EQ(tagCount("home"), 1);
    EXPECT_EQ(folderTagCount("work", 3), 1);
    // The tag-info form is rebuilt from the stored numbers, in the order the note holds them, with
    // the same five-digit padding.
    EXPECT_EQ(gDBAccess->getTagStrByNoteIdx(idx),
              QStringLiteral("%1|work|%2|home").arg(work, 5, 10, QChar('0')).arg(home, 5, 10, QChar('0')));
    EXPECT_EQ(gDBAccess->getTagsFromNote(idx), QStringList({"work", "home"}));
    EXPECT_EQ(gDBAccess->getTagsStrFromTagInfoStr(stored), "work,home");

    // A second note with an existing name (other case) adds a use of that tag.
    insert(0, 0, "second", "00000|WORK");
    EXPECT_EQ(tagCount("work"), 2);
    EXPECT_EQ(scalarInt("SELECT count(*) FROM taglist"), 2);
    EXPECT_EQ(folderTagCount("work", 3), 1);   // no folder rows for notes without a folder
}

// A save must compare old and new tags as tags, not as text: counting the uses again would give 2,
// and treating another spelling as new would make a second tag.
TEST_F(NotesTest, SavingAgainWithTheSameTagsKeepsEveryCount)
{
    addFolder(3, "Three");
    const int idx = insert(0, 3, "n", "00000|work");
    const QString info = gDBAccess->getTagStrByNoteIdx(idx);
    // The same tag in three spellings: number with name, number alone, and number with the name in
    // capitals. The digits are untouched by toUpper.
    for (const QString& tags : {info, gDBAccess->getTagIdsByNoteIdx(idx), info.toUpper()}) {
        SCOPED_TRACE(tags.toStdString());
        Data_Note note = *gDBAccess->getNoteWithIdx(idx);
        note.setTags(tags);
        EXPECT_TRUE(gDBAccess->updateNoteWithNoteData(note, false));
        EXPECT_EQ(tagCount("work"), 1);
        EXPECT_EQ(folderTagCount("work", 3), 1);
        // The update also rewrites the tags of the object passed in, so the caller ends up holding
        // the stored form whichever form it set.
        EXPECT_EQ(note.tags(), gDBAccess->getTagIdsByNoteIdx(idx));
    }
}

// Starts with one use in folder 3 and one in folder 5. A move shifts a use between folder rows,
// while the overall count stays at 2 throughout.
TEST_F(NotesTest, MovingANoteMovesItsFolderUses)
{
    addFolder(3, "Three");
    addFolder(5, "Five");
    const int idx = insert(0, 3, "n", "00000|work");
    insert(0, 5, "other", "00000|work");
    ASSERT_EQ(folderTagCount("work", 5), 1);

    // The editor's form and the form read from the store (a drag onto a folder) alike.
    Data_Note note = *gDBAccess->getNoteWithIdx(idx);
    // The tags still have the stored form here, numbers without names, so the move has to find the
    // names for the folder rows itself.
    note.setFolderidx(5);
    EXPECT_TRUE(gDBAccess->updateNoteWithNoteData(note, false));
    // -1 means that the row is gone: a folder count that reaches zero is removed, not kept at 0.
    EXPECT_EQ(folderTagCount("work", 3), -1);
    EXPECT_EQ(folderTagCount("work", 5), 2);
    EXPECT_EQ(tagCount("work"), 2);

    // Moves back with the tag-info form, which must end in the starting counts of 1 and 1.
    note.setTags(gDBAccess->getTagStrByNoteIdx(idx));
    note.setFolderidx(3);
    EXPECT_TRUE(gDBAccess->updateNoteWithNoteData(note, false));
    EXPECT_EQ(folderTagCount("work", 3), 1);
    EXPECT_EQ(folderTagCount("work", 5), 1);
    EXPECT_EQ(tagCount("work"), 2);
}

// Unlike a folder row, a taglist row outlives its last use, so the tag stays on offer with a count
// of 0.
TEST_F(NotesTest, DroppingTheLastUseKeepsTheTagAtZero)
{
    const int idx = insert(0, 0, "n", "00000|solo");
    Data_Note note = *gDBAccess->getNoteWithIdx(idx);
    note.setTags(QString());
    EXPECT_TRUE(gDBAccess->updateNoteWithNoteData(note, false));
    EXPECT_EQ(tagCount("solo"), 0);
    EXPECT_EQ(gDBAccess->getTagIdsByNoteIdx(idx), QString());
    const auto all = gDBAccess->getTagList(0);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0], std::make_pair(QString("solo"), 0));
}

// The names are picked so that a LIKE comparison would mix them up: "a_b" as a pattern matches
// "axb", and "%" matches everything.
TEST_F(NotesTest, TagNamesAreMatchedExactlyNeverAsPatterns)
{
    addFolder(3, "Three");
    insert(0, 3, "plain", "00000|ab|00000|axb|00000|100");
    const int ab = gDBAccess->getTagIdFromName("ab");
    // Names with LIKE wildcards are tags of their own.
    insert(0, 3, "wild", "00000|%|00000|a_b");
    EXPECT_EQ(tagCount("ab"), 1);
    EXPECT_EQ(tagCount("axb"), 1);
    EXPECT_EQ(tagCount("100"), 1);
    EXPECT_EQ(tagCount("%"), 1);
    EXPECT_EQ(tagCount("a_b"), 1);
    // No tag has this name, though as a pattern it would match "ab", "axb" and "a_b".
    EXPECT_EQ(gDBAccess->getTagIdFromName("a%"), -1);
    EXPECT_EQ(gDBAccess->getTagIdFromName("AB"), ab);

    // Renaming or deleting "%" leaves the other tags and their folder rows alone.
    ASSERT_TRUE(gDBAccess->deleteFolderTag("%", 3));
    EXPECT_EQ(folderTagCount("ab", 3), 1);
    EXPECT_EQ(folderTagCount("%", 3), -1);
    // Taken before the delete, since afterwards the name leads to no row and the idx could not be
    // checked.
    const int pct = gDBAccess->getTagIdFromName("%");
    ASSERT_TRUE(gDBAccess->renameTagFromLocal(gDBAccess->getTagIdFromName("a_b"), "renamed"));
    EXPECT_EQ(tagCount("axb"), 1);
    EXPECT_EQ(folderTagCount("axb", 3), 1);
    EXPECT_EQ(folderTagCount("renamed", 3), 1);
    EXPECT_TRUE(gDBAccess->beginTransaction());
    ASSERT_TRUE(gDBAccess->deleteTag("%", true));
    EXPECT_TRUE(gDBAccess->endTransaction());
    EXPECT_EQ(gDBAccess->getTagFromIdx(pct), std::nullopt);
    // Five tags were made: ab, axb, 100, % and a_b. The rename keeps its row and the forced delete
    // removes one, which leaves 4; the folder rows go from 5 to 4 likewise.
    EXPECT_EQ(scalarInt("SELECT count(*) FROM taglist"), 4);
    EXPECT_EQ(scalarInt("SELECT count(*) FROM foldertaglist"), 4);
}

TEST_F(NotesTest, TagsAreFoundByNameThroughAnIndexThatAnOlderHomeGetsAtOpen)
{
    // A home from before the indexes: the next open makes them.
    ASSERT_TRUE(gDBAccess->exec("DROP INDEX IF EXISTS taglist_tag"));
    ASSERT_TRUE(gDBAccess->exec("DROP INDEX IF EXISTS foldertaglist_tag"));
    // The store has to be closed and opened again, because the indexes are expected to be made on
    // that path and not by a running store.
    destroySharedStore();
    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    // The lookups by name, as the tag counts make them: none scans its table.
    const struct {
        // The collation is part of what is tested: SQLite can use an index for an equality only if
        // the index has the same collation as the comparison, here NOCASE.
        const char* sql;
        const char* index;
    } lookups[] = {
        {"SELECT idx, tag, notecount FROM taglist WHERE tag = ? COLLATE NOCASE ORDER BY idx ASC LIMIT 1",
         "taglist_tag"},
        {"SELECT idx, notecount FROM foldertaglist WHERE tag = ? COLLATE NOCASE AND folderidx=? ORDER BY idx ASC "
         "LIMIT 1",
         "foldertaglist_tag"},
        {"DELETE FROM foldertaglist WHERE tag = ? COLLATE NOCASE", "foldertaglist_tag"},
    };
    for (const auto& l : lookups) {
        const QString plan = planOf(dbPath(), QString::fromLatin1(l.sql));
        EXPECT_TRUE(plan.contains(QLatin1String(l.index))) << l.sql << ": " << plan.toStdString();
    }

    // Found as before: ASCII letters in any case, other letters as written.
    addFolder(3, "Three");
    insert(0, 3, "first", QString::fromUtf8("00000|Work|00000|\u00c9t\u00e9"));
    const int work = gDBAccess->getTagIdFromName("Work");
    const int summer = gDBAccess->getTagIdFromName(QString::fromUtf8("\u00c9t\u00e9"));
    // NOCASE folds only the ASCII letters, so "WORK" finds Work, but a name whose accented letters
    // differ in case is another tag. "Wor" shows that a prefix is not enough.
    const struct {
        QString name;
        int idx;
    } names[] = {
        {"work", work}, {"WORK", work}, {"wOrK", work}, {QString::fromUtf8("\u00c9T\u00c9"), -1},
        {QString::fromUtf8("\u00e9t\u00e9"), -1}, {QString::fromUtf8("\u00c9t\u00e9"), summer}, {"Wor", -1},
    };
    for (const auto& n : names)
        EXPECT_EQ(gDBAccess->getTagIdFromName(n.name), n.idx) << n.name.toStdString();
    // WORK adds a use to Work, while the lower-case accented name becomes a tag of its own. That
    // makes three rows in each table, not four.
    insert(0, 3, "second", QString::fromUtf8("00000|WORK|00000|\u00e9t\u00e9"));
    EXPECT_EQ(tagCount("Work"), 2);
    EXPECT_EQ(folderTagCount("Work", 3), 2);
    EXPECT_EQ(tagCount(QString::fromUtf8("\u00c9t\u00e9")), 1);
    EXPECT_EQ(tagCount(QString::fromUtf8("\u00e9t\u00e9")), 1);
    EXPECT_EQ(scalarInt("SELECT count(*) FROM taglist"), 3);
    EXPECT_EQ(scalarInt("SELECT count(*) FROM foldertaglist"), 3);
}

// Guards the cost of adding many tagged notes: a new tag may make the dictionary out of date, but
// must not cause a reload for each note.
TEST_F(NotesTest, NotesWithNewTagsComeInWithoutAReadOfEveryTag)
{
    // Counts the statements that read the whole tag list.
    int wholeReads = 0;
    // The callback is called as each statement starts to run on the store's own connection. It
    // gets the address of wholeReads as its context, so the trace must be switched off before that
    // variable goes out of scope.
    sqlite3_trace_v2(
        gDBAccess->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) -> int {
            // Gives the statement's text as it was prepared; only the form that loads all columns
            // of all tags is counted, not lookups by name.
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
            if (sql && QByteArray(sql).startsWith("SELECT * FROM taglist"))
                ++*static_cast<int*>(context);
            return 0;
        },
        &wholeReads);
    insert(0, 0, "first", "00000|shared");
    // Loads the dictionary first, so that the loop starts with one in use that each new tag could
    // force to be read again. The count is then reset to leave this load out.
    EXPECT_EQ(gDBAccess->getTagFromId(gDBAccess->getTagIdFromName("shared")), "shared");   // the dictionary in use
    wholeReads = 0;
    for (int i = 0; i < 50; ++i)
        insert(0, 0, QStringLiteral("n%1").arg(i), QStringLiteral("00000|tag%1|00000|SHARED").arg(i));
    // Kept apart because the lookups below are expected to cause one read, which must not be mixed
    // with those of the inserts.
    const int whileAdding = wholeReads;
    // The dictionary is read again once, by its next user, and knows them all.
    EXPECT_EQ(gDBAccess->getTagFromId(gDBAccess->getTagIdFromName("tag49")), "tag49");
    EXPECT_EQ(gDBAccess->getIdFromTag("TAG7"), gDBAccess->getTagIdFromName("tag7"));
    EXPECT_EQ(gDBAccess->getTagFromId(gDBAccess->getTagIdFromName("tag0")), "tag0");
    sqlite3_trace_v2(gDBAccess->handle(), 0, nullptr, nullptr);
    EXPECT_EQ(whileAdding, 0);
    // The three lookups above share a single load.
    EXPECT_EQ(wholeReads, 1);
    // One use from the first note and one from each of the 50 others, whose SHARED is the same tag
    // in capitals.
    EXPECT_EQ(tagCount("shared"), 51);
}

// The stored text "100001|" contains "00001|", so a search by substring alone would return both
// notes for tag 1.
TEST_F(NotesTest, FindNotesWithTagIdxComparesWholeNumbers)
{
    ASSERT_TRUE(gDBAccess->exec("INSERT INTO taglist (idx, tag, notecount) VALUES (1, 'one', 1)"));
    ASSERT_TRUE(gDBAccess->exec("INSERT INTO taglist (idx, tag, notecount) VALUES (100001, 'big', 1)"));
    // The rows were written with plain SQL, past the methods that keep the dictionary current, so
    // it has to be dropped by hand.
    gDBAccess->resetTagDic();
    const int withOne = insert(0, 0, "one");
    const int withBig = insert(0, 0, "big");
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE note SET tagids='00001|' WHERE idx=%1").arg(withOne)));
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE note SET tagids='100001|' WHERE idx=%1").arg(withBig)));
    const QList<Data_Note> found = gDBAccess->findNotesWithTagIdx(1);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].idx(), withOne);
    ASSERT_EQ(gDBAccess->findNotesWithTagIdx(100001).size(), 1);
}

// Covers the places a forced delete has to reach: the notes' numbers, both count tables, the
// dictionary and the account's rows in synctag_ever.
TEST_F(NotesTest, ForceDeleteTakesTheTagOutOfEveryNoteAndMarksItsServerRows)
{
    addFolder(3, "Three");
    // The account must exist before the notes are inserted, because the synctag_ever rows are made
    // as the new tags are added.
    const int ever = addAccount("alice|us", SyncSite::NoteService);
    const int a = insert(0, 3, "a", "00000|gone|00000|stay");
    const int b = insert(0, 0, "b", "00000|gone");
    const int gone = gDBAccess->getTagIdFromName("gone");
    const int stay = gDBAccess->getTagIdFromName("stay");
    // The note-service rows were made for the new tags; one is on the server.
    ASSERT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM synctag_ever WHERE useridx=%1").arg(ever)), 2);
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE synctag_ever SET servtagid='T1' WHERE localtagid=%1").arg(gone)));

    EXPECT_TRUE(gDBAccess->beginTransaction());
    ASSERT_TRUE(gDBAccess->deleteTag("gone", true));
    EXPECT_TRUE(gDBAccess->endTransaction());
    EXPECT_EQ(gDBAccess->getTagIdsByNoteIdx(a), TagText::storedForm({stay}));
    // It was the only tag of this note, so the column goes back to null instead of an empty text.
    EXPECT_TRUE(gDBAccess->getTagIdsByNoteIdx(b).isNull());
    EXPECT_EQ(tagCount("gone"), -1);
    EXPECT_EQ(tagCount("stay"), 1);
    EXPECT_EQ(folderTagCount("gone", 3), -1);
    EXPECT_EQ(folderTagCount("stay", 3), 1);
    // The server row outlives the local tag and still carries its number; belocalupdated becomes
    // 4, whereas a rename sets 2.
    EXPECT_EQ(scalar(QStringLiteral("SELECT belocalupdated FROM synctag_ever WHERE localtagid=%1").arg(gone)), "4");
    EXPECT_TRUE(gDBAccess->getTagFromId(gone).isNull());
}

// Notes refer to a tag by number, so a rename changes the name in taglist, the folder rows and
// synctag_ever, and the note shows the new name without being written.
TEST_F(NotesTest, RenameKeepsNumbersAndMarksServerRowsChanged)
{
    addFolder(3, "Three");
    const int ever = addAccount("alice|us", SyncSite::NoteService);
    const int idx = insert(0, 3, "n", "00000|old");
    const int tag = gDBAccess->getTagIdFromName("old");
    ASSERT_TRUE(gDBAccess->renameTagFromLocal(tag, "new"));
    EXPECT_EQ(gDBAccess->getTagIdFromName("new"), tag);
    EXPECT_EQ(folderTagCount("new", 3), 1);
    // The dictionary must follow in both directions, from number to name and from name to number.
    EXPECT_EQ(gDBAccess->getTagFromId(tag), "new");
    EXPECT_EQ(gDBAccess->getIdFromTag("NEW"), tag);
    EXPECT_EQ(gDBAccess->getTagsFromNote(idx), QStringList{"new"});
    EXPECT_EQ(scalar(QStringLiteral("SELECT name || '/' || belocalupdated FROM synctag_ever WHERE useridx=%1").arg(ever)),
              "new/2");
    // A number without a tag is refused.
    EXPECT_FALSE(gDBAccess->renameTagFromLocal(99999, "x"));
}

TEST_F(NotesTest, TagListsForTheFilterAndTheTagScreen)
{
    addFolder(3, "Three");
    insert(0, 3, "n", "00000|beta|00000|Alpha");
    insert(0, 0, "m", "00000|gamma");
    ASSERT_TRUE(gDBAccess->exec("INSERT INTO taglist (tag, notecount) VALUES ('', 0)"));
    using P = std::pair<QString, int>;
    // Sorted by name, not by creation: beta was added first. The empty name is left out here,
    // while the call without an argument further down includes it and returns 4.
    EXPECT_EQ(gDBAccess->getTagList(0), (QList<P>{{"Alpha", 1}, {"beta", 1}, {"gamma", 1}}));
    EXPECT_EQ(gDBAccess->getTagList(-2), gDBAccess->getTagList(0));
    // A folder's number limits the list to the tags used there, so gamma, whose note has no
    // folder, is missing.
    EXPECT_EQ(gDBAccess->getTagList(3), (QList<P>{{"Alpha", 1}, {"beta", 1}}));
    EXPECT_TRUE(gDBAccess->getTagList(-1).isEmpty());
    EXPECT_EQ(gDBAccess->getTagList().size(), 4);   // the empty name included
}

TEST_F(NotesTest, TagTextConversions)
{
    // Names are trimmed, the tab inside one becomes a space, and the piece holding only a space is
    // dropped. Each gets 00000, as no tag is looked up.
    EXPECT_EQ(gDBAccess->getTagInfoStrFromTagsStr(" work ,home\tgarden, ,x"), "00000|work|00000|home garden|00000|x");
    EXPECT_TRUE(gDBAccess->getTagInfoStrFromTagsStr("").isNull());
    const int idx = insert(0, 0, "n", gDBAccess->getTagInfoStrFromTagsStr("a,b"));
    EXPECT_EQ(gDBAccess->getTagsStrFromTagInfoStr(gDBAccess->getTagIdsByNoteIdx(idx)), "a,b");
    EXPECT_TRUE(gDBAccess->getTagsStrFromTagInfoStr("").isNull());
    // Unknown names give 0 here but -1 from getTagIdFromName; callers can't swap the two checks.
    EXPECT_EQ(gDBAccess->getIdFromTag("nothing"), 0);
}

// Two ways lead from a name to a number, the dictionary and the query by name, and they must agree
// on which names are one tag. If not, a note could be saved with the wrong tag or a duplicate.
TEST_F(NotesTest, ANameIsFoundAsTheStoreTellsTagsApart)
{
    addFolder(3, "Three");
    const int ever = addAccount("alice|us", SyncSite::NoteService);
    // Notes from earlier pairs stay in the store, so no pair may share a tag with another, or the
    // exact counts below would be too high.
    for (const TagPairs::Pair& p : TagPairs::kPairs) {
        SCOPED_TRACE(p.label);
        insert(0, 3, "first", "00000|" + p.first);
        const int first = gDBAccess->getTagIdFromName(p.first);
        ASSERT_GT(first, 0);
        EXPECT_EQ(gDBAccess->getIdFromTag(p.first), first);
        // The dictionary and the lookup by name answer alike.
        EXPECT_EQ(gDBAccess->getIdFromTag(p.second), p.sameTag ? first : 0);
        EXPECT_EQ(gDBAccess->getTagIdFromName(p.second), p.sameTag ? first : -1);

        // A second note as the editor writes it: the number the dictionary gives.
        const QString written = QStringLiteral("%1|").arg(gDBAccess->getIdFromTag(p.second), 5, 10, QChar('0')) + p.second;
        // For a different tag the dictionary gave 0, so the text starts with 00000 and a tag is
        // made; for the same tag it carries the existing number.
        const int note = insert(0, 3, "second", written);
        const int second = gDBAccess->getTagIdFromName(p.second);
        EXPECT_EQ(second == first, p.sameTag);
        EXPECT_EQ(gDBAccess->getTagIdsByNoteIdx(note), TagText::storedForm({second}));
        EXPECT_EQ(gDBAccess->getIdFromTag(p.first), first);
        EXPECT_EQ(gDBAccess->getIdFromTag(p.second), second);
        // When both names are one tag, the spelling that came first is kept.
        EXPECT_EQ(gDBAccess->getTagFromId(second), p.sameTag ? p.first : p.second);
        EXPECT_EQ(tagCount(p.first), p.sameTag ? 2 : 1);
        // Every tag has its row for the note service.
        EXPECT_EQ(scalarInt(QStringLiteral("SELECT count(*) FROM synctag_ever WHERE useridx=%1 AND localtagid=%2")
                                .arg(ever)
                                .arg(second)),
                  1);
    }
}

// With two rows for one key, the lowest idx wins in the query, so the dictionary has to choose 7
// over 9 as well.
TEST_F(NotesTest, OfTwoRowsWithOneKeyTheDictionaryGivesTheOneTheLookupByNameGives)
{
    // Rows an older home may hold: one tag twice, in other ASCII case.
    ASSERT_TRUE(gDBAccess->exec("INSERT INTO taglist (idx, tag, notecount) VALUES (7, 'Work', 1), (9, 'WORK', 1)"));
    gDBAccess->resetTagDic();
    EXPECT_EQ(gDBAccess->getTagIdFromName("work"), 7);
    EXPECT_EQ(gDBAccess->getIdFromTag("work"), 7);
    // The row the key named goes: the other row takes the key over.
    ASSERT_TRUE(gDBAccess->renameTagFromLocal(7, "office"));
    // Renaming 7 must not leave "work" unknown or still pointing at 7: row 9 holds that key too
    // and now answers for it.
    EXPECT_EQ(gDBAccess->getTagIdFromName("work"), 9);
    EXPECT_EQ(gDBAccess->getIdFromTag("work"), 9);
    EXPECT_EQ(gDBAccess->getIdFromTag("Office"), 7);
}
