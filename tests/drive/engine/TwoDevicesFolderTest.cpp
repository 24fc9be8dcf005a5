// Folder changes between two devices through one fake Drive: a folder moved
// out of the root on Drive, sync switched off and on, a folder deleted while
// its sync was off. Each case is a list of steps on either device or on Drive
// (runs among them); afterwards both stores agree and hold the expected lines.

#include "TwoDevicesFixture.h"

namespace {

enum class Side { Here, There, Drive };

struct Step {
    Side side;
    QStringList ops;   // PeerNotes words (drive_peer's); "sync" runs that side; on Drive: "move-out TITLE"
};

struct RootFolder {
    const char* title;
    int count;   // folders of that title directly in the root folder
};

struct FolderCase {
    const char* name;
    QList<Step> steps;
    QStringList present;   // lines both stores hold
    QStringList absent;    // lines neither holds
    QList<RootFolder> drive;
};

QStringList w(std::initializer_list<const char*> words)
{
    QStringList out;
    for (const char* s : words)
        out.append(QString::fromUtf8(s));
    return out;
}

Step here(std::initializer_list<const char*> ops) { return {Side::Here, w(ops)}; }
Step there(std::initializer_list<const char*> ops) { return {Side::There, w(ops)}; }
Step onDrive(std::initializer_list<const char*> ops) { return {Side::Drive, w(ops)}; }

} // namespace

class TwoDevicesFolderTest : public TwoDevicesTest, public ::testing::WithParamInterface<FolderCase> {
protected:
    // One op here; the words as drive_peer reads them.
    void applyHere(const QStringList& ops)
    {
        const QString op = ops.value(0);
        bool ok = false;
        if (op == QLatin1String("sync")) {
            ASSERT_EQ(TwoDevicesTest::here(), SyncResult::Done);
            return;
        }
        nextMinute();
        if (op == QLatin1String("add-note"))
            ok = PeerNotes::addNote(ops.value(1), ops.value(2), ops.value(3));
        else if (op == QLatin1String("edit-note"))
            ok = PeerNotes::editNote(ops.value(1), ops.value(2));
        else if (op == QLatin1String("folder-sync"))
            ok = PeerNotes::setFolderSync(ops.value(1), ops.value(2) == QLatin1String("1"));
        else if (op == QLatin1String("delete-folder"))
            ok = PeerNotes::deleteFolder(ops.value(1));
        ASSERT_TRUE(ok) << op.toStdString();
    }
    void applyThere(const QStringList& ops)
    {
        nextMinute();
        for (const QString& line : peer(ops))
            if (line.startsWith(QLatin1String("result "))) {
                ASSERT_EQ(line.mid(7).toInt(), SyncResult::Done);
            }
    }
    // A change made on Drive itself (its web page): the folder leaves the root.
    void applyOnDrive(const QStringList& ops)
    {
        ASSERT_EQ(ops.value(0), QStringLiteral("move-out"));
        nextMinute();
        for (FakeDriveFile f : fake->files()) {
            if (f.mimeType == kDriveFolderMimeType && f.title == ops.value(1) && f.parents.contains(rootId)) {
                f.parents = {QStringLiteral("someone-elses-folder")};
                f.modifiedDate = QDateTime::fromMSecsSinceEpoch(qint64(Clock::now() * 1000), Qt::UTC);
                fake->addFile(f);
                return;
            }
        }
        FAIL() << "no folder " << ops.value(1).toStdString();
    }
    int rootFolders(const QString& title) const
    {
        int n = 0;
        for (const FakeDriveFile& f : fake->files())
            n += f.mimeType == kDriveFolderMimeType && !f.trashed && f.title == title && f.parents.contains(rootId) ? 1 : 0;
        return n;
    }
};

TEST_P(TwoDevicesFolderTest, BothStoresEndInStep)
{
    const FolderCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(bothInStep());
    for (const Step& step : c.steps) {
        SCOPED_TRACE(step.ops.join(QLatin1Char(' ')).toStdString());
        switch (step.side) {
        case Side::Here:
            ASSERT_NO_FATAL_FAILURE(applyHere(step.ops));
            break;
        case Side::There:
            ASSERT_NO_FATAL_FAILURE(applyThere(step.ops));
            break;
        case Side::Drive:
            ASSERT_NO_FATAL_FAILURE(applyOnDrive(step.ops));
            break;
        }
    }
    const QStringList mine = PeerNotes::contents();
    EXPECT_EQ(asText(peerContents()), asText(mine));
    for (const QString& line : c.present)
        EXPECT_TRUE(mine.contains(line)) << line.toStdString() << "\n" << asText(mine);
    for (const QString& line : c.absent)
        EXPECT_FALSE(mine.contains(line)) << line.toStdString() << "\n" << asText(mine);
    for (const RootFolder& f : c.drive)
        EXPECT_EQ(rootFolders(QString::fromUtf8(f.title)), f.count) << f.title;
    // Another round on both sides changes nothing.
    ASSERT_EQ(TwoDevicesTest::here(), SyncResult::Done);
    ASSERT_EQ(peerSync(), SyncResult::Done);
    EXPECT_EQ(asText(PeerNotes::contents()), asText(mine));
    EXPECT_EQ(asText(peerContents()), asText(mine));
}

// After bothInStep: "Work" with "Plan", "Home" with "Keep", "Loose" without a
// folder, on both devices and on Drive.
INSTANTIATE_TEST_SUITE_P(
    Folders, TwoDevicesFolderTest,
    ::testing::Values(
        // Gone from the root on Drive, nothing changed locally: gone on both.
        FolderCase{"movedOutOfTheRoot",
                   {onDrive({"move-out", "Work"}), here({"sync"}), there({"sync"})},
                   w({"[folder] Home", "Home/Keep: Keep|safe"}),
                   w({"[folder] Work", "Work/Plan: Plan|first"}),
                   {{"Work", 0}}},
        // The same while a note of it changed there: sent again, and kept on both.
        FolderCase{"movedOutWhileEditedThere",
                   {onDrive({"move-out", "Work"}), there({"edit-note", "Plan", "Plan\nkept", "sync"}), here({"sync"})},
                   w({"[folder] Work", "Work/Plan: Plan|kept"}),
                   w({"Work/Plan: Plan|first"}),
                   {{"Work", 1}}},
        // Sync off here: the Drive folder is marked, the other device follows.
        FolderCase{"syncOffHere",
                   {here({"folder-sync", "Work", "0"}), here({"sync"}), there({"sync"})},
                   w({"[folder] Work (sync off)", "Work/Plan: Plan|first"}),
                   w({"[folder] Work"}),
                   {{"[Sync Off] Work", 1}, {"Work", 0}}},
        // Off there, then on again here: both end with it on.
        FolderCase{"syncOffThereOnHere",
                   {there({"folder-sync", "Work", "0", "sync"}), here({"sync"}), here({"folder-sync", "Work", "1"}),
                    here({"sync"}), there({"sync"})},
                   w({"[folder] Work", "Work/Plan: Plan|first"}),
                   w({"[folder] Work (sync off)"}),
                   {{"Work", 1}, {"[Sync Off] Work", 0}}},
        // Notes made on both sides while the sync was off come together when
        // it is switched on: the folder is merged whole.
        FolderCase{"syncSwitchedOnMergedWhole",
                   {here({"folder-sync", "Work", "0"}), here({"sync"}), there({"sync"}),
                    here({"add-note", "Work", "Mine", "Mine\nhere"}),
                    there({"add-note", "Work", "Theirs", "Theirs\nthere"}), here({"folder-sync", "Work", "1"}),
                    here({"sync"}), there({"sync"}), here({"sync"})},
                   w({"[folder] Work", "Work/Plan: Plan|first", "Work/Mine: Mine|here", "Work/Theirs: Theirs|there"}),
                   w({"[folder] Work (sync off)"}),
                   {{"Work", 1}}},
        // Deleted here while its sync was off: Drive marks it "[Deleted]"; the
        // other device, where it still syncs, sends it again with its notes.
        FolderCase{"deletedFolderSentAgain",
                   {here({"folder-sync", "Home", "0"}), here({"sync"}), here({"delete-folder", "Home"}), here({"sync"}),
                    there({"sync"}), here({"sync"})},
                   w({"[folder] Home", "Home/Keep: Keep|safe"}),
                   {},
                   {{"Home", 1}, {"[Deleted] Home", 1}}}),
    [](const auto& info) { return std::string(info.param.name); });
