/*
 * Checks renaming and deleting tags, first in TagListModel alone and then through TagListDlg with
 * its pop-ups. A request's result may come later, so the tests wait for the callback, an alert or
 * writesPending() to reach 0 before they compare. They then look at the list, at the names
 * gDBAccess gives and at the number of sync notices, which must agree. SQL triggers make the store
 * refuse a write where a failure is needed.
 */
#include "Eventually.h"
#include "NoticeRecorder.h"
#include "SettingsFixture.h"

#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "settings/tags/TagListDlg.h"
#include "store/DBAccess.h"
#include "toolkit/controls/GroupedTable.h"

#include <optional>

namespace {

// Builds the tags by way of notes, since a tag comes into being when a note carries it.
class TagListTest : public SettingsFixture {
protected:
    // Notes carrying the tags (one note per name), so each tag exists.
    void makeTags(const QStringList& names)
    {
        ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("DELETE FROM note")));
        ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("DELETE FROM taglist")));
        ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("DELETE FROM foldertaglist")));
        for (const QString& n : names)
            ASSERT_GT(addNote(0, n, n), 0);
        // The old rows went by plain SQL, so the name dictionaries are dropped too; they could
        // still know tags of the case before.
        gDBAccess->resetTagDic();
    }
    // Compares with case, so "work" does not find "Work"; -1 when no row has the name.
    int rowOf(const TagListModel& m, const QString& name)
    {
        for (int r = 0; r < m.count(); ++r)
            if (m.tags()[r].name() == name)
                return r;
        return -1;
    }
    QStringList names(const TagListModel& m)
    {
        QStringList out;
        for (const Data_Tag& t : m.tags())
            out << t.name();
        return out;
    }
};

} // namespace

TEST_F(TagListTest, RenameTable)
{
    using R = TagListModel::Rename;
    struct Case {
        QString from;
        QString to;
        R outcome;
    };
    // Chosen so that a name taken as an SQL LIKE pattern would give a wrong outcome: "10%" would
    // match both "100%" and "1000" and be refused as taken, although no tag has that name.
    const QStringList existing = {QStringLiteral("R&D"), QStringLiteral("100%"), QStringLiteral("a_b"),
                                  QStringLiteral("aXb"), QStringLiteral("1000"), QStringLiteral("일기"),
                                  QStringLiteral("여행"), QStringLiteral("Work")};
    const QList<Case> cases = {
        {QStringLiteral("R&D"), QStringLiteral("R&D lab"), R::Renamed},
        {QStringLiteral("100%"), QStringLiteral("100% done"), R::Renamed},
        {QStringLiteral("Work"), QStringLiteral("a_c"), R::Renamed},       // "_" is no wildcard
        {QStringLiteral("Work"), QStringLiteral("10%"), R::Renamed},       // "%" neither
        {QStringLiteral("aXb"), QStringLiteral("A_B"), R::Taken},          // another tag, other case
        {QStringLiteral("일기"), QStringLiteral("일기장"), R::Renamed},
        {QStringLiteral("일기"), QStringLiteral("여행"), R::Taken},
        {QStringLiteral("Work"), QStringLiteral("WORK"), R::Renamed},      // its own name, other case
        {QStringLiteral("Work"), QStringLiteral("r&d"), R::Taken},
        {QStringLiteral("Work"), QStringLiteral("Work"), R::Unchanged},
        {QStringLiteral("Work"), QStringLiteral("a|b"), R::Separator},
        {QStringLiteral("Work"), QStringLiteral("a,b"), R::Separator},
        {QStringLiteral("Work"), QString(), R::Blank},
        {QStringLiteral("Work"), QStringLiteral("   "), R::Blank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.from + QStringLiteral(" -> ") + c.to).toStdString());
        // Every case starts from the same eight tags, so a rename cannot influence the next one.
        makeTags(existing);
        NoticeRecorder notices({TagListModel::kAutoSyncNotice});
        TagListModel m;
        m.load();
        const int row = rowOf(m, c.from);
        ASSERT_GE(row, 0);
        const int idx = m.tags()[row].idx();
        ASSERT_EQ(gDBAccess->getIdFromTag(c.from), idx);   // the name dictionaries are loaded before
        std::optional<R> outcome;
        // True even for names that are refused: it does not tell the outcome, which comes through
        // the callback. The optional stays empty until then, and the wait below keeps the captured
        // variable alive for it.
        ASSERT_TRUE(m.rename(row, c.to, [&](R o) { outcome = o; }));
        ASSERT_EVENTUALLY(outcome.has_value());
        EXPECT_EQ(*outcome, c.outcome);
        const bool renamed = c.outcome == R::Renamed;
        EXPECT_EQ(gDBAccess->getTagFromId(idx), renamed ? c.to : c.from);
        if (renamed) {
            EXPECT_EQ(gDBAccess->getIdFromTag(c.to), idx);
            // For "Work" to "WORK" the old name may still lead to the same tag, so its absence is
            // checked only when more than the case has changed.
            if (c.from.toUpper() != c.to.toUpper()) {
                EXPECT_EQ(gDBAccess->getIdFromTag(c.from), 0);
            }
        }
        // One notice for a rename and none for a refusal or an unchanged name, as there is nothing
        // to sync then.
        EXPECT_EQ(notices.count(TagListModel::kAutoSyncNotice), renamed ? 1 : 0);
        EXPECT_EQ(gDBAccess->getTagFromIdx(idx)->name(), renamed ? c.to : c.from);
        EXPECT_EQ(m.count(), existing.size());
        // Only real refusals have a text to show; Renamed and Unchanged give an empty key.
        EXPECT_EQ(TagListModel::refusalKey(c.outcome).isEmpty(), renamed || c.outcome == R::Unchanged);
    }
}

TEST_F(TagListTest, RefusedRenameSaysWhyAndAsksAgainWithTheCurrentName)
{
    makeTags({QStringLiteral("Home"), QStringLiteral("Work")});
    TagListDlg dlg;
    const int row = rowOf(dlg.model(), QStringLiteral("Work"));
    dlg.inputPopup(row);
    ASSERT_EQ(alerts->count(), 1);
    EXPECT_EQ(alerts->last().fieldTexts, QStringList{QStringLiteral("Work")});
    // "HOME" meets the existing "Home", because names are compared without case.
    alerts->answer(LocalizedString(QStringLiteral("31_05")), {QStringLiteral("HOME")});
    ASSERT_EVENTUALLY_EQ(alerts->count(), 1);
    EXPECT_EQ(alerts->last().message, LocalizedString(QStringLiteral("116_03")));
    // Closing the message brings the input back, so one alert is open again.
    alerts->answer(0);
    ASSERT_EQ(alerts->count(), 1);
    EXPECT_EQ(alerts->last().fieldTexts, QStringList{QStringLiteral("Work")});   // the refused text is not kept
    alerts->answer(LocalizedString(QStringLiteral("31_05")), {QStringLiteral("|")});
    EXPECT_EQ(alerts->last().message, LocalizedString(QStringLiteral("tag_rename_separator")));
    alerts->answer(0);
    alerts->answer(LocalizedString(QStringLiteral("31_05")), {QStringLiteral("Office")});
    // The input closes before the write has to be finished; list and table are read only when no
    // write is pending.
    ASSERT_EVENTUALLY_EQ(dlg.model().writesPending(), 0);
    EXPECT_TRUE(alerts->isEmpty());
    EXPECT_EQ(names(dlg.model()), (QStringList{QStringLiteral("Home"), QStringLiteral("Office")}));
    EXPECT_EQ(dlg.table()->row({0, 1}).title, QStringLiteral("Office"));
}

TEST_F(TagListTest, DeleteRemovesTheTagFromEveryNoteWithOneNotice)
{
    makeTags({QStringLiteral("Keep")});
    // The tag stands first, alone and last in the three notes, so its removal is tried at each
    // position, and "Keep" must survive in two of them.
    const int a = addNote(0, QStringLiteral("a"), QStringLiteral("Gone,Keep"));
    const int b = addNote(0, QStringLiteral("b"), QStringLiteral("Gone"));
    const int c = addNote(0, QStringLiteral("c"), QStringLiteral("Keep,Gone"));
    TagListDlg dlg;
    ASSERT_EQ(names(dlg.model()), (QStringList{QStringLiteral("Gone"), QStringLiteral("Keep")}));
    EXPECT_EQ(dlg.model().tags()[0].noteCount(), 3);
    // Created after the notes, so that only notices from the deletion are counted.
    NoticeRecorder notices({TagListModel::kAutoSyncNotice});

    // Cancel first: nothing changes.
    dlg.confirmDelete(0);
    alerts->answer(LocalizedString(QStringLiteral("31_06")));
    EXPECT_EQ(dlg.model().count(), 2);
    // -1 means that no tag is waiting to be deleted; cancelling has to restore it.
    EXPECT_EQ(dlg.willDeleteTagIdx(), -1);

    dlg.confirmDelete(0);
    ASSERT_EQ(alerts->count(), 1);
    EXPECT_TRUE(alerts->last().title.contains(QStringLiteral("Gone")));
    alerts->answer(LocalizedString(QStringLiteral("155_03")));
    ASSERT_EVENTUALLY_EQ(dlg.model().writesPending(), 0);
    EXPECT_TRUE(alerts->isEmpty());
    // One for the whole deletion, although three notes change.
    EXPECT_EQ(notices.count(TagListModel::kAutoSyncNotice), 1);
    EXPECT_EQ(names(dlg.model()), QStringList{QStringLiteral("Keep")});
    EXPECT_EQ(dlg.table()->rowCount(0), 1);
    // This lookup answers -1 for an unknown name, whereas getIdFromTag answers 0.
    EXPECT_EQ(gDBAccess->getTagIdFromName(QStringLiteral("Gone")), -1);
    EXPECT_EQ(gDBAccess->getTagsFromNote(a), QStringList{QStringLiteral("Keep")});
    EXPECT_TRUE(gDBAccess->getTagsFromNote(b).isEmpty());
    EXPECT_EQ(gDBAccess->getTagsFromNote(c), QStringList{QStringLiteral("Keep")});
}

// A rename the store refuses: the user is told and asked again with the
// text typed kept; the tag keeps its name everywhere, no sync is asked for.
TEST_F(TagListTest, RefusedRenameAlertsAndKeepsTheTypedText)
{
    makeTags({QStringLiteral("Home"), QStringLiteral("Work")});
    TagListDlg dlg;
    // Fires on updates of the tag column only, so adding tags still works. RAISE(ABORT) makes the
    // statement fail and undoes what it did.
    ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("CREATE TRIGGER refuse_rename BEFORE UPDATE OF tag ON taglist "
                                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    NoticeRecorder notices({TagListModel::kAutoSyncNotice});
    const int idx = gDBAccess->getTagIdFromName(QStringLiteral("Work"));
    dlg.inputPopup(rowOf(dlg.model(), QStringLiteral("Work")));
    alerts->answer(LocalizedString(QStringLiteral("31_05")), {QStringLiteral("Office")});
    ASSERT_EVENTUALLY_EQ(alerts->count(), 1);
    EXPECT_EQ(alerts->last().message, LocalizedString(QStringLiteral("tag_rename_failed")));
    alerts->answer(0);
    ASSERT_EQ(alerts->count(), 1);
    // Here the name itself was acceptable and only the write failed, so "Office" is offered again,
    // unlike after a name that is taken.
    EXPECT_EQ(alerts->last().fieldTexts, QStringList{QStringLiteral("Office")});
    EXPECT_EQ(notices.count(TagListModel::kAutoSyncNotice), 0);
    EXPECT_EQ(names(dlg.model()), (QStringList{QStringLiteral("Home"), QStringLiteral("Work")}));
    EXPECT_EQ(gDBAccess->getTagFromId(idx), QStringLiteral("Work"));
    EXPECT_EQ(gDBAccess->getIdFromTag(QStringLiteral("Office")), 0);
}

// A delete the store refuses part way: the user is told, the tag stays on
// every note and in the list, no sync is asked for.
TEST_F(TagListTest, RefusedDeleteAlertsAndKeepsTheTag)
{
    makeTags({QStringLiteral("Keep")});
    const int a = addNote(0, QStringLiteral("a"), QStringLiteral("Gone,Keep"));
    TagListDlg dlg;
    ASSERT_EQ(names(dlg.model()), (QStringList{QStringLiteral("Gone"), QStringLiteral("Keep")}));
    // The tag row itself goes; the notes' tag numbers are refused.
    ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("CREATE TRIGGER refuse_note_tags BEFORE UPDATE OF tagids ON note "
                                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    NoticeRecorder notices({TagListModel::kAutoSyncNotice});
    dlg.confirmDelete(0);
    alerts->answer(LocalizedString(QStringLiteral("155_03")));
    ASSERT_EVENTUALLY_EQ(dlg.model().writesPending(), 0);
    ASSERT_EQ(alerts->count(), 1);
    EXPECT_EQ(alerts->last().message, LocalizedString(QStringLiteral("tag_delete_failed")));
    alerts->answer(0);
    EXPECT_EQ(notices.count(TagListModel::kAutoSyncNotice), 0);
    EXPECT_EQ(names(dlg.model()), (QStringList{QStringLiteral("Gone"), QStringLiteral("Keep")}));
    EXPECT_EQ(dlg.table()->rowCount(0), 2);
    // Forgets the names held in memory, so that the next lookups show what the store really kept.
    gDBAccess->resetTagDic();
    EXPECT_NE(gDBAccess->getTagIdFromName(QStringLiteral("Gone")), -1);
    EXPECT_EQ(gDBAccess->getTagsFromNote(a), (QStringList{QStringLiteral("Gone"), QStringLiteral("Keep")}));
}

TEST_F(TagListTest, EmptyListAndPicture)
{
    {
        // SetUp has emptied the tag table, so the list must cope with no rows. The block closes
        // this dialog before tags are made.
        TagListDlg empty;
        EXPECT_EQ(empty.table()->rowCount(0), 0);
    }
    makeTags({QStringLiteral("R&D"), QStringLiteral("100%"), QStringLiteral("a_b"), QStringLiteral("일기"),
              QStringLiteral("A rather long tag name that has to be cut somewhere at the end of its row")});
    addNote(0, QStringLiteral("x"), QStringLiteral("일기"));
    NavController nav(new TagListDlg);
    nav.resize(540, 576 + 44);
    nav.show();
    // Runs the posted layout and paint events before the picture is taken.
    settle();
    png(&nav, QStringLiteral("tag_list"));
}
