// The loader's first rows: a folder switch delivers the first rows of the
// list, then the whole list, which ends identical to a load without the head
// (items, order, sections, counts) for every order and view mode, each head
// section beginning its whole section; the diary, shown by date, comes whole; a load
// superseded after its head delivers nothing more.

#include "Eventually.h"
#include "HeldListRead.h"
#include "ListFixture.h"

#include "list/model/NoteListLoader.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "store/DBAccess.h"

#include <QCoreApplication>

#include <vector>

using namespace ListTest;

namespace {

constexpr int kHead = 7;

QList<int> idxsOf(const QList<Data_Note>& items)
{
    QList<int> out;
    for (const Data_Note& n : items)
        out << n.idx();
    return out;
}

class StreamedLoadTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        addFolder(1, QStringLiteral("Home"));
        addFolder(2, QStringLiteral("Work"));
        addFolder(3, QStringLiteral("Trips"));
        // Every order key differs between items (titles, dates, priorities),
        // so each order is a total one.
        for (int i = 0; i < 40; ++i) {
            const int kind = i % 4 == 0 ? 1 : (i % 4 == 1 ? 4 : (i % 4 == 2 ? 3 : 0));
            const bool dated = kind == 1 || kind == 3;
            NoteRow r = row(QStringLiteral("item %1").arg(char('A' + (i * 7) % 40)) + QString::number(i), kind,
                            1 + (i * 5) % 3, seoul(2026, 5, 1) + i * 3600.0 * 7,
                            seoul(2026, 4, 1) + ((i * 11) % 40) * 86400.0,
                            dated ? std::optional<double>(seoul(2026, 6, 1) + ((i * 13) % 40) * 86400.0) : std::nullopt,
                            dated ? 0 : 1, kind == 1 && i % 8 == 0 ? 1 : 0, 0, i % 3);
            addNote(r);
        }
    }

    ListJob allNotesJob(int listorder, int listorder2, int viewMode)
    {
        gSettings.OPT_LISTORDER = listorder;
        gSettings.OPT_LISTORDER2 = listorder2;
        gSettings.OPT_LISTVIEWMODE = viewMode;
        ListJob job;
        job.folderIdx = 0;
        job.folder = db().getFolderWithIdx(0);
        job.now = Clock::now();
        return job;
    }

    // The same job loaded whole, on this thread.
    ListResult fullLoad(const ListJob& job)
    {
        ListResult r = NoteListLoader::settle(job);
        Notices notices({QStringLiteral("NOTI_LOADNOTELIST")});
        const ListRules::ListRequest& q = r.plan.request;
        db().requestNoteListByFolderIdx(q.folderIdx, q.status, q.filter, q.searchWord, q.selectedTag, q.beginDate,
                                        q.endDate);
        NoteListLoader::finish(r, db().getNoteList().value_or(QList<Data_Note>()));
        return r;
    }
};

struct OrderCase {
    int listorder, listorder2, viewMode;
};

TEST_F(StreamedLoadTest, TheWholeListAfterItsHeadEqualsAFullLoadForEveryOrderAndMode)
{
    std::vector<OrderCase> cases;
    for (int order = 0; order <= 4; ++order)
        for (int reversed = 0; reversed <= 1; ++reversed)
            for (int mode = 0; mode <= 5; ++mode)
                cases.push_back({order, reversed, mode});

    NoteListLoader loader;
    std::vector<ListResult> got;
    QObject::connect(&loader, &NoteListLoader::loaded, &loader, [&got](const ListResult& r) { got.push_back(r); });
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.listorder << "/" << c.listorder2 << " mode " << c.viewMode);
        const ListResult want = fullLoad(allNotesJob(c.listorder, c.listorder2, c.viewMode));
        ASSERT_EQ(want.items.size(), 40);

        got.clear();
        ListJob job = allNotesJob(c.listorder, c.listorder2, c.viewMode);
        job.headRows = kHead;
        loader.request(job);
        ASSERT_EVENTUALLY(!got.empty() && !got.back().partial);

        const ListResult& whole = got.back();
        EXPECT_EQ(idxsOf(whole.items), idxsOf(want.items));
        EXPECT_EQ(whole.sections.rows, want.sections.rows);
        EXPECT_EQ(whole.sections.titles, want.sections.titles);
        EXPECT_EQ(whole.sections.types, want.sections.types);
        EXPECT_EQ(whole.sections.keys, want.sections.keys);
        EXPECT_EQ(whole.sections.completedCount, want.sections.completedCount);
        EXPECT_EQ(whole.sections.todayIndexPath, want.sections.todayIndexPath);
        EXPECT_TRUE(whole.readError.isEmpty());
        if (c.viewMode == 3) {
            // The diary shows its items by date, not in the statement's order: no head.
            EXPECT_EQ(got.size(), 1u);
            continue;
        }
        ASSERT_EQ(got.size(), 2u);
        // The head: the first rows of the list in its own order, sectioned alone.
        const ListResult& head = got[0];
        EXPECT_TRUE(head.partial);
        ASSERT_EQ(head.items.size(), kHead);
        EXPECT_EQ(head.mode, want.mode);
        QList<Data_Note> raw = db().getNoteList().value_or(QList<Data_Note>());
        EXPECT_EQ(idxsOf(head.items), idxsOf(raw.mid(0, kHead)));
        EXPECT_EQ(whole.generation, head.generation);
        // Each of the head's sections begins the whole list's section of that title.
        for (int sec = 0; sec < head.sections.sectionCount(); ++sec) {
            const int at = int(whole.sections.titles.indexOf(head.sections.titles[sec]));
            ASSERT_GE(at, 0) << head.sections.titles[sec].toStdString();
            const QList<int>& headRows = head.sections.rows[sec];
            const QList<int>& wholeRows = whole.sections.rows[at];
            ASSERT_LE(headRows.size(), wholeRows.size());
            for (int i = 0; i < headRows.size(); ++i)
                EXPECT_EQ(head.items[headRows[i]].idx(), whole.items[wholeRows[i]].idx());
        }
    }
}

TEST_F(StreamedLoadTest, AShortListComesWholeWithoutAHead)
{
    NoteListLoader loader;
    std::vector<ListResult> got;
    QObject::connect(&loader, &NoteListLoader::loaded, &loader, [&got](const ListResult& r) { got.push_back(r); });
    ListJob job;
    job.folderIdx = 3;   // 13 items
    job.now = Clock::now();
    job.headRows = 50;
    loader.request(job);
    ASSERT_EVENTUALLY(!got.empty() && !got.back().partial);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].items.size(), 13);
}

TEST_F(StreamedLoadTest, ASecondTapWhileTheRestLoadsShowsOnlyTheSecondFolder)
{
    NoteListLoader loader;
    std::vector<ListResult> got;
    QObject::connect(&loader, &NoteListLoader::loaded, &loader, [&got](const ListResult& r) { got.push_back(r); });
    // The first folder's whole read is held on its own connection until released.
    HeldListRead hold;

    ListJob first;
    first.folderIdx = 1;
    first.now = Clock::now();
    first.headRows = 3;
    loader.request(first);
    ASSERT_EVENTUALLY(!got.empty());
    ASSERT_TRUE(got[0].partial);
    EXPECT_EQ(got[0].job.folderIdx, 1);
    ASSERT_TRUE(hold.waitHeld());   // the rest of folder 1 is being read

    ListJob second = first;
    second.folderIdx = 2;
    loader.request(second);
    hold.release();

    ASSERT_EVENTUALLY(got.size() >= 2 && !got.back().partial);
    // After the tap: folder 2's head and its whole list, nothing of folder 1.
    for (size_t i = 1; i < got.size(); ++i)
        EXPECT_EQ(got[i].job.folderIdx, 2) << "result " << i;
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got[1].partial);
    EXPECT_EQ(got[2].items.size(), 13);
    EXPECT_EQ(loader.droppedCount(), 1);   // folder 1's whole list, read before the tap was seen
}

} // namespace
