// Split repeating to-dos across two devices: the roll-forward makes the same
// copy on both, and the service ends with it once, holding the later of two
// edits of it. A title match that is no repeating to-do is not linked.
#include "TwoStores.h"

#include "platform/core/Clock.h"
#include "store/DBAccess.h"
#include "store/DBStatement.h"
#include "store/SyncBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

class SplitTodoTest : public TwoStores {
protected:
    int titled(const QString& title)
    {
        DBStatement st(gDBAccess->handle(), QStringLiteral("SELECT COUNT(*) FROM note WHERE title = ?"));
        st.bindText(1, title);
        return st.next() ? st.columnInt(0) : -1;
    }
};

TEST_F(SplitTodoTest, TheSameRolledCopyOnBothDevicesIsLinkedOnceOnTheService)
{
    // A weekly to-do due in an hour, on both devices.
    const double due = std::floor(Clock::now() / 60) * 60 + 3600;
    ASSERT_GT(addTodo("Pay rent", due, 1), 0);
    SYNC_OK(A);
    advance(60);
    SYNC_OK(B);
    ASSERT_EQ(titled("Pay rent"), 1);

    // Two days later both roll it forward: one copy each, due a week on.
    advance(2 * 86400);
    for (Device d : {A, B}) {
        use(d);
        EXPECT_EQ(rollForward().copiesStored, 1);
        ASSERT_EQ(titled("Pay rent"), 2);
    }
    SYNC_OK(A);
    EXPECT_EQ(serviceNoteCount("Pay rent"), 2);
    advance(60);
    SYNC_OK(B);
    EXPECT_EQ(serviceNoteCount("Pay rent"), 2);
    EXPECT_EQ(titled("Pay rent"), 2);
    advance(60);
    SYNC_OK(A);
    EXPECT_EQ(titled("Pay rent"), 2);
    EXPECT_EQ(serviceNoteCount("Pay rent"), 2);
    for (Device d : {A, B}) {
        use(d);
        DBStatement st(gDBAccess->handle(),
                       QStringLiteral("SELECT COUNT(*) FROM syncnote_ever WHERE belocalupdated & 64 <> 0"));
        ASSERT_TRUE(st.next());
        EXPECT_EQ(st.columnInt(0), 0) << "device " << d;
    }
}

TEST_F(SplitTodoTest, ATitleMatchThatIsNoRepeatingToDoIsNotLinked)
{
    ASSERT_GT(makeNote(0, "Seed", "x"), 0);
    SYNC_OK(A);   // the no-folder notebook
    auto root = serviceNotebook("[Quilo] .No Folder");
    ASSERT_TRUE(root);
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        edam::Note n;
        n.__set_title("Call mom");
        n.__set_notebookGuid(root->guid);
        n.__set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note>plain</en-note>");
        service.account().createNote(n);
    }
    advance(60);
    SYNC_OK(A);
    ASSERT_EQ(titled("Call mom"), 1);
    // A split copy of the same title, as the roll-forward marks it.
    const int copy = addTodo("Call mom", Clock::now() + 86400, 1);
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE syncnote_ever SET belocalupdated = %1 WHERE localnoteid = %2")
                                    .arg(SyncBits::RollCopy)
                                    .arg(copy)));
    advance(60);
    SYNC_OK(A);
    EXPECT_EQ(serviceNoteCount("Call mom"), 2);
    EXPECT_EQ(titled("Call mom"), 2);
}

// ---- Edits of the rolled copy: the later one wins on both devices -------------

enum class Step { AEdits, BEdits, ASyncs, BSyncs };

struct RolledEditCase {
    const char* name;
    std::vector<Step> steps;   // 100 s apart, after both devices rolled the to-do
    bool bTakesNoListing;      // B's runs list no service change: it meets A's copy when it sends its own
    TwoStores::Device winner;  // whose edit both devices and the service end with
};

void PrintTo(const RolledEditCase& c, std::ostream* os) { *os << c.name; }

class RolledCopyEditTest : public SplitTodoTest, public ::testing::WithParamInterface<RolledEditCase> {
protected:
    static QString editOf(Device d)
    {
        return d == A ? QStringLiteral("paid by transfer") : QStringLiteral("paid in cash");
    }
    // The open store's rolled copy: the to-do due a week after the one it was
    // rolled from. Its own time is that due time, days after every edit here.
    int rolledCopy(double firstDue)
    {
        const double due = firstDue + 7 * 86400;
        DBStatement st(gDBAccess->handle(), QStringLiteral("SELECT idx FROM note WHERE title = ? AND duedate = ?"));
        st.bindText(1, QStringLiteral("Pay rent"));
        st.bindDouble(2, due);
        return st.next() ? st.columnInt(0) : -1;
    }
    void run(Device d)
    {
        use(d);
        if (d == B && GetParam().bTakesNoListing) {
            Data_SyncUser user = account();
            {
                std::lock_guard<std::mutex> lock(service.account().mutex());
                user.setLastupdatecount(service.account().updateCount());
            }
            ASSERT_TRUE(gDBAccess->updateSyncUser(user));
        }
        SYNC_OK(d);
    }
};

TEST_P(RolledCopyEditTest, BothDevicesAndTheServiceHoldTheLaterEdit)
{
    const RolledEditCase& c = GetParam();
    const double due = std::floor(Clock::now() / 60) * 60 + 3600;
    ASSERT_GT(addTodo("Pay rent", due, 1), 0);
    SYNC_OK(A);
    advance(60);
    SYNC_OK(B);
    advance(2 * 86400);
    for (Device d : {A, B}) {
        use(d);
        ASSERT_EQ(rollForward().copiesStored, 1);
        ASSERT_GT(rolledCopy(due), 0);
    }

    for (Step s : c.steps) {
        advance(100);
        switch (s) {
        case Step::AEdits:
        case Step::BEdits: {
            const Device d = s == Step::AEdits ? A : B;
            use(d);
            ASSERT_NO_FATAL_FAILURE(edit(rolledCopy(due), editOf(d)));
            break;
        }
        case Step::ASyncs: ASSERT_NO_FATAL_FAILURE(run(A)); break;
        case Step::BSyncs: ASSERT_NO_FATAL_FAILURE(run(B)); break;
        }
    }
    // Each device runs twice more: what one sent, the other takes in.
    for (Device d : {A, B, A, B}) {
        advance(60);
        ASSERT_NO_FATAL_FAILURE(run(d));
    }

    const std::string want = editOf(c.winner).toStdString();
    for (Device d : {A, B}) {
        use(d);
        EXPECT_EQ(titled("Pay rent"), 2) << "device " << d;
        EXPECT_EQ(text(rolledCopy(due)).toStdString(), want) << "device " << d;
        DBStatement st(gDBAccess->handle(),
                       QStringLiteral("SELECT COUNT(*) FROM syncnote_ever WHERE belocalupdated & 64 <> 0"));
        ASSERT_TRUE(st.next());
        EXPECT_EQ(st.columnInt(0), 0) << "device " << d;
    }
    EXPECT_EQ(serviceNoteCount("Pay rent"), 2);
    int holding = 0;
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        for (const auto& [guid, n] : service.account().notes())
            if (n.title == "Pay rent")
                holding += bodyOf(service.account().note(guid, true, false, false, false)).toStdString() == want;
    }
    EXPECT_EQ(holding, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, RolledCopyEditTest,
    ::testing::Values(
        RolledEditCase{"BEditsAfterASentItsCopy", {Step::ASyncs, Step::BEdits, Step::BSyncs}, false, TwoStores::B},
        RolledEditCase{"BEditsAfterA", {Step::AEdits, Step::BEdits, Step::ASyncs, Step::BSyncs}, false, TwoStores::B},
        RolledEditCase{"AEditsAfterB", {Step::BEdits, Step::AEdits, Step::ASyncs, Step::BSyncs}, false, TwoStores::A},
        RolledEditCase{"BEditsAfterASentItsCopyAndMeetsItSending",
                       {Step::ASyncs, Step::BEdits, Step::BSyncs}, true, TwoStores::B},
        RolledEditCase{"AEditsAfterBAndBMeetsItSending",
                       {Step::BEdits, Step::AEdits, Step::ASyncs, Step::BSyncs}, true, TwoStores::A}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
