// The settings note against the fake service: found by its stored guid or by
// its title, created by the first notebook change of a run and rewritten by
// the later ones, its fixed instants, and a failing fetch that leaves the
// document as it was.
#include "EngineFixture.h"

#include "evernote/engine/NotebookNames.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/defaults/UserDefaults.h"
#include "store/DBAccess.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// Calls the engine's steps for the settings note one by one, without a whole sync run, and counts
// the service calls they make.
class SettingsNoteTest : public EngineFixture {
protected:
    // The no-folder notebook is added before the engine reads the service's state. The account is
    // set by hand because no run is started that could set it.
    void SetUp() override
    {
        EngineFixture::SetUp();
        noFolder = addNotebook("[Quilo] .No Folder");
        ASSERT_TRUE(engine.getSyncInfoFromServer());
        engine.syncuserinfo = storedAccount();
    }
    // Returns a copy made under the lock. The guid must be one the account holds, as at() throws
    // for an unknown one.
    edam::Note fakeNote(const std::string& guid)
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        return service.account().notes().at(guid);
    }
    // Counts by the same title test the engine's code offers, so a second settings note under
    // another guid would be noticed.
    int settingsNotesOnService()
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        int n = 0;
        for (const auto& [guid, note] : service.account().notes())
            n += NotebookNames::isSettingsNote(QString::fromStdString(note.title)) ? 1 : 0;
        return n;
    }
    // A synced folder "Work" of notebook nb-w, and the no-folder row.
    Data_SyncFolder workFolder()
    {
        // Local folder 0 is paired with the no-folder notebook, where the settings note is
        // expected to be kept; the row further down pairs "Work" with nb-w.
        addFolderRow(2, 1, 0, QString::fromStdString(noFolder), 0);
        auto f = gDBAccess->insertFolderForSync("Work");
        // EXPECT and not ASSERT, because ASSERT can be used only in a function that returns
        // nothing.
        EXPECT_TRUE(f);
        addFolderRow(2, 1, f->idx(), "nb-w", 0);
        return *gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(f->idx(), engine.syncuserinfo);
    }

    std::string noFolder;
};

const std::string kTitle = "Settings (Velvet Quilo) - Do not delete this note";

// The guid is still stored but its note is in the trash. Both the setting in memory and the saved
// default must become empty, and the untouched count of listNotebooks shows that no search was
// begun.
TEST_F(SettingsNoteTest, TrashedStoredNoteIsClearedWithoutASearch)
{
    const std::string g = addNote(noFolder, kTitle);
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        service.account().deleteNote(g);
    }
    gSettings.OPT_EVERNOTECONFIGID = QString::fromStdString(g);
    engine.getConfigNote();
    EXPECT_EQ(gSettings.OPT_EVERNOTECONFIGID, QString());
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("OPT_EVERNOTECONFIGID")), QString());
    EXPECT_EQ(service.callCount("listNotebooks"), 0);
    EXPECT_FALSE(engine.confignoteParser);
}

TEST_F(SettingsNoteTest, FirstListedOfTwoWins)
{
    addNote(noFolder, kTitle);
    addNote(noFolder, kTitle);
    // The order is taken from the service's own listing, since the order in which the two were
    // added need not be the order they are listed in.
    const auto listed = engine.findNotesByServerNotebookGuid(noFolder);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2u);
    gSettings.OPT_EVERNOTECONFIGID = QString();
    engine.getConfigNote();
    EXPECT_EQ(gSettings.OPT_EVERNOTECONFIGID, QString::fromStdString(listed->front().guid));
}

// The search ignores case while isSettingsNote does not, so the same title is found by the one and
// refused by the other.
TEST_F(SettingsNoteTest, TitleDifferingInCaseIsFoundButFailsTheTest)
{
    QString upper = QString::fromStdString(kTitle).toUpper();
    const std::string g = addNote(noFolder, upper.toStdString());
    gSettings.OPT_EVERNOTECONFIGID = QString();
    engine.getConfigNote();
    EXPECT_EQ(gSettings.OPT_EVERNOTECONFIGID, QString::fromStdString(g));
    EXPECT_FALSE(NotebookNames::isSettingsNote(upper));
}

TEST_F(SettingsNoteTest, FirstNotebookCreatesTheNoteLaterOnesRewriteIt)
{
    const Data_SyncFolder work = workFolder();
    engine.updateServerConfigFolderNote(work, 1);
    EXPECT_EQ(service.callCount("createNote"), 1);
    ASSERT_EQ(settingsNotesOnService(), 1);
    const std::string g = gSettings.OPT_EVERNOTECONFIGID.toStdString();
    ASSERT_FALSE(g.empty());
    ASSERT_TRUE(engine.confignoteParser);
    EXPECT_EQ(engine.confignoteParser->folderItemList.size(), 1);

    // Two more changes give two updates and no second createNote: the guid stored by the first
    // call is used again.
    engine.updateServerConfigFolderNote(work, 2);
    engine.updateServerConfigFolderNote(work, 2);
    EXPECT_EQ(service.callCount("createNote"), 1);
    EXPECT_EQ(service.callCount("updateNote"), 2);
    EXPECT_EQ(settingsNotesOnService(), 1);

    const edam::Note stored = fakeNote(g);
    // Midnight in the machine's local time zone, in milliseconds. Both instants must equal it, so
    // a rewrite does not move the note's updated time.
    const int64_t y2k = QDateTime(QDate(2000, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    EXPECT_EQ(stored.created, y2k);
    EXPECT_EQ(stored.updated, y2k);
    EXPECT_EQ(stored.notebookGuid, noFolder);
    EXPECT_NE(stored.content.find("nb-w"), std::string::npos);
}

TEST_F(SettingsNoteTest, FailingFetchLeavesTheDocumentAndTheNote)
{
    const Data_SyncFolder work = workFolder();
    engine.updateServerConfigFolderNote(work, 1);
    ASSERT_TRUE(engine.confignoteParser);
    const std::string g = gSettings.OPT_EVERNOTECONFIGID.toStdString();
    const std::string content = fakeNote(g).content;

    FakeNoteService::FaultPlan p;
    p.fault = FakeNoteService::Fault::Http500;
    service.injectFault("getNote", 1, p);
    // Holds on to the same document: equal pointers afterwards mean that it was not replaced, and
    // the list's size that it was not emptied.
    const auto before = engine.confignoteParser;
    EXPECT_FALSE(engine.confignoteProcess(fakeNote(g)));
    EXPECT_EQ(engine.confignoteParser, before);
    EXPECT_EQ(engine.confignoteParser->folderItemList.size(), 1);

    // A new run whose document cannot be fetched never rewrites the note.
    engine.confignoteParser.reset();
    // With no document in memory the engine has to fetch it, so the fault is set up again. The one
    // createNote counted below is from the first call; the failed fetch must not lead to a second
    // note either.
    service.injectFault("getNote", 1, p);
    engine.updateServerConfigFolderNote(work, 2);
    EXPECT_EQ(service.callCount("updateNote"), 0);
    EXPECT_EQ(service.callCount("createNote"), 1);
    EXPECT_EQ(fakeNote(g).content, content);
}

} // namespace
