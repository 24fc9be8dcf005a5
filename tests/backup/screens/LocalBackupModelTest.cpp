// The Wi-Fi screen's states: the moves, what each state shows, one choice per visit.

#include "backup/screens/LocalBackupModel.h"
#include "platform/core/Strings.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
using State = LocalBackupModel::State;
// Expected words are looked up by key, so these tests pin which text a state shows and not how it
// is worded.
QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}
// Handed to the model as plain text; no server or network runs in these tests, so the port and
// token need only come back unchanged in look().address.
const QString kAddress = QStringLiteral("http://192.168.1.20:8080/?t=abc");
} // namespace

// Each case plays its moves in order on a fresh model and checks the state it ends in and what the
// last move returned. A move that does not fit the current state must return false and leave that
// state as it was: in "a backup server never restores", backup, written and address lead to
// Serving, and restoreBegan() is then refused there because the visit chose a backup.
TEST(LocalBackupModelTest, TheMovesFollowTheStateMachine)
{
    using Move = std::function<bool(LocalBackupModel&)>;
    const Move backup = [](LocalBackupModel& m) { return m.chooseBackup(); };
    const Move restore = [](LocalBackupModel& m) { return m.chooseRestore(); };
    const Move written = [](LocalBackupModel& m) { return m.backupWritten(QStringLiteral("b.qlb")); };
    const Move notWritten = [](LocalBackupModel& m) { return m.backupFailed(); };
    const Move address = [](LocalBackupModel& m) { return m.addressArrived(kAddress); };
    // An empty address still counts as a started server: the model goes to Serving and returns
    // true, and only the look differs.
    const Move noAddress = [](LocalBackupModel& m) { return m.addressArrived({}); };
    const Move portTaken = [](LocalBackupModel& m) { return m.serverFailed(QStringLiteral("Port 8080 is in use.")); };
    const Move began = [](LocalBackupModel& m) { return m.restoreBegan(); };
    const Move ok = [](LocalBackupModel& m) { return m.restoreEnded(true); };
    const Move failed = [](LocalBackupModel& m) { return m.restoreEnded(false); };
    struct Case {
        const char* what;
        QList<Move> moves;
        State end;
        // The return of the last move only. Where it is false, end names the state reached by the
        // moves before it.
        bool lastApplies;
    };
    // Restored accepts another restoreBegan() but not another restoreEnded(): began, ok, began
    // gives Restoring and true, while began, ok, ok stays Restored and gives false. WritingBackup
    // and BackupFailed refuse a new choice.
    const QList<Case> cases = {
        {"backup served", {backup, written, address}, State::Serving, true},
        {"backup not written", {backup, notWritten}, State::BackupFailed, true},
        {"no second choice", {backup, restore}, State::WritingBackup, false},
        {"no choice after a failed backup", {backup, notWritten, backup}, State::BackupFailed, false},
        {"restore served", {restore, address}, State::Serving, true},
        {"restore served without an address", {restore, noAddress}, State::Serving, true},
        {"restore restored", {restore, address, began, ok}, State::Restored, true},
        {"restore failed", {restore, address, began, failed}, State::RestoreFailed, true},
        {"a backup server never restores", {backup, written, address, began}, State::Serving, false},
        {"port taken", {restore, portTaken}, State::ServerFailed, true},
        {"an address after a failed start is ignored", {restore, portTaken, address}, State::ServerFailed, false},
        {"a later upload restores again", {restore, address, began, ok, began}, State::Restoring, true},
        {"no outcome without a restore", {restore, address, began, ok, ok}, State::Restored, false},
    };
    for (const Case& c : cases) {
        LocalBackupModel m;
        bool applied = true;
        // Each return overwrites the one before, so a refusal early in the list is noticed only
        // through the end state.
        for (const Move& move : c.moves)
            applied = move(m);
        EXPECT_EQ(m.state(), c.end) << c.what;
        EXPECT_EQ(applied, c.lastApplies) << c.what;
    }
}

TEST(LocalBackupModelTest, EachStateShowsItsTexts)
{
    LocalBackupModel m;
    // l is a copy of one moment, so it has to be fetched again after each move; reading the old
    // one would test the state before.
    LocalBackupLook l = m.look();
    EXPECT_EQ(l.heading, text("34_07"));
    EXPECT_EQ(l.text, text("34_04"));
    EXPECT_TRUE(l.buttonsVisible);
    EXPECT_FALSE(l.overlayVisible || l.browserVisible || l.addressVisible || l.fileVisible);
    EXPECT_FALSE(m.keepsAwake());

    ASSERT_TRUE(m.chooseBackup());
    l = m.look();
    EXPECT_EQ(l.heading, text("27_11"));
    EXPECT_TRUE(l.overlayVisible);
    EXPECT_EQ(l.overlayText, text("34_08"));
    EXPECT_FALSE(l.buttonsVisible);
    EXPECT_TRUE(m.keepsAwake());

    ASSERT_TRUE(m.backupWritten(QStringLiteral("Quilo Backup 2026-1-2 03-04-05.qlb")));
    ASSERT_TRUE(m.addressArrived(kAddress));
    l = m.look();
    EXPECT_EQ(l.text, text("34_13"));
    EXPECT_EQ(l.address, kAddress);
    EXPECT_TRUE(l.addressVisible && l.browserVisible && l.fileVisible);
    EXPECT_EQ(l.fileText, text("34_16") + QStringLiteral("\nQuilo Backup 2026-1-2 03-04-05.qlb"));
    EXPECT_EQ(l.headingFrame, QRect(0, 128, 540, 80));
    EXPECT_FALSE(l.overlayVisible);
    EXPECT_TRUE(m.keepsAwake());   // while the server serves

    // A backup that was not made says why: a full disk by name.
    for (const bool diskFull : {false, true}) {
        // A model for each reason: BackupFailed takes no further choice, so one model cannot fail
        // twice.
        LocalBackupModel f;
        ASSERT_TRUE(f.chooseBackup());
        ASSERT_TRUE(f.backupFailed(diskFull));
        EXPECT_EQ(f.look().text, diskFull ? text("bk_backup_disk_full") : text("27_03"));
    }
}

TEST(LocalBackupModelTest, RestoreServingAndItsOutcome)
{
    LocalBackupModel m;
    ASSERT_TRUE(m.chooseRestore());
    EXPECT_EQ(m.look().overlayText, text("34_09"));
    EXPECT_EQ(m.look().heading, text("27_01"));
    ASSERT_TRUE(m.addressArrived({}));
    LocalBackupLook l = m.look();
    EXPECT_EQ(l.text, text("34_15"));   // no address: no dead one shown
    EXPECT_FALSE(l.addressVisible || l.browserVisible || l.fileVisible);
    EXPECT_TRUE(l.address.isEmpty());

    LocalBackupModel r;
    // Returns are not checked here, as the table of moves covers them; a refused move would show
    // in the text expected below.
    r.chooseRestore();
    r.addressArrived(kAddress);
    l = r.look();
    EXPECT_EQ(l.text, text("34_14"));
    EXPECT_FALSE(l.fileVisible);
    EXPECT_TRUE(r.mayLeave());   // serving: leaving stops only the server
    ASSERT_TRUE(r.restoreBegan());
    l = r.look();
    EXPECT_TRUE(l.overlayVisible && l.overlayBar);
    EXPECT_EQ(l.overlayText, text("34_10"));
    EXPECT_FALSE(r.mayLeave()) << "leaving would stop the merge part-way";
    ASSERT_TRUE(r.restoreEnded(true));
    EXPECT_TRUE(r.mayLeave());
    l = r.look();
    EXPECT_EQ(l.text, text("34_11"));
    EXPECT_TRUE(l.textCentred);
    EXPECT_TRUE(l.address.isEmpty());
    EXPECT_FALSE(l.addressVisible || l.browserVisible || l.overlayVisible || l.buttonsVisible);
    EXPECT_FALSE(r.keepsAwake());   // the restore ended: sleep allowed again

    LocalBackupModel f;
    f.chooseRestore();
    f.serverFailed(QStringLiteral("Port 8080 is in use or cannot be opened."));
    l = f.look();
    // The server's own reason is looked for inside the text, so the model may put other words
    // around it.
    EXPECT_TRUE(l.text.contains(QStringLiteral("Port 8080 is in use")));
    EXPECT_FALSE(l.addressVisible || l.browserVisible || l.buttonsVisible || l.overlayVisible);
    EXPECT_FALSE(f.keepsAwake());
}

// The restore page takes further uploads after a restore ended: each restore
// shows its own progress, holds the screen, and ends with its own outcome,
// whatever the one before said.
TEST(LocalBackupModelTest, EachRestoreOfAVisitShowsItsOwnProgressAndOutcome)
{
    struct Outcome {
        bool restored;
        QString message;   // RestoreMessages' words, or empty: the plain outcome
        QString shown;
    };
    // With an empty message the model must fall back on its plain text for the result, 34_11 or
    // 34_12; a message given takes the place of that text.
    const Outcome ok{true, {}, text("34_11")};
    const Outcome nothingAdded{true, text("bk_restored_nothing_new"), text("bk_restored_nothing_new")};
    const Outcome failed{false, {}, text("34_12")};
    const Outcome wrongPassword{false, text("bk_restore_wrong_password"), text("bk_restore_wrong_password")};
    struct Case {
        const char* what;
        Outcome first, second;
    };
    // The second outcome of each pair expects another text than the first, so words kept from the
    // first restore would be caught. In the last pair wrongPassword brings a message and failed
    // brings none: the model must drop the old message and show 34_12.
    const QList<Case> cases = {
        {"ok, then ok", ok, nothingAdded},
        {"ok, then failed", nothingAdded, failed},
        {"failed, then ok", failed, ok},
        {"failed, then failed", wrongPassword, failed},
    };
    for (const Case& c : cases) {
        for (const bool withAddress : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (withAddress ? "" : ", no address"));
            LocalBackupModel m;
            ASSERT_TRUE(m.chooseRestore());
            ASSERT_TRUE(m.addressArrived(withAddress ? kAddress : QString()));
            // Taken before the first restore and compared in both rounds. The second round starts
            // from an outcome page, where the address was emptied and the text centred, so the
            // model has to bring the serving page's text and address back when restoreBegan() is
            // called.
            const LocalBackupLook serving = m.look();
            int n = 0;
            for (const Outcome& o : {c.first, c.second}) {
                SCOPED_TRACE(++n == 1 ? "first restore" : "second restore");
                ASSERT_TRUE(m.restoreBegan());
                EXPECT_EQ(m.state(), State::Restoring);
                LocalBackupLook l = m.look();
                EXPECT_TRUE(l.overlayVisible && l.overlayBar);
                EXPECT_EQ(l.overlayText, text("34_10"));
                // Under the overlay: the page it came from, as at the first.
                EXPECT_EQ(l.text, serving.text);
                EXPECT_EQ(l.address, serving.address);
                EXPECT_EQ(l.browserVisible, serving.browserVisible);
                EXPECT_FALSE(l.textCentred);
                EXPECT_FALSE(m.mayLeave()) << "leaving would stop the merge part-way";
                EXPECT_TRUE(m.keepsAwake());

                ASSERT_TRUE(m.restoreEnded(o.restored, o.message));
                // The flag alone picks the state; the message changes only the words. nothingAdded
                // therefore ends in Restored although it shows a text of its own.
                EXPECT_EQ(m.state(), o.restored ? State::Restored : State::RestoreFailed);
                l = m.look();
                EXPECT_EQ(l.text, o.shown);
                EXPECT_TRUE(l.textCentred);
                EXPECT_FALSE(l.overlayVisible || l.addressVisible || l.browserVisible || l.buttonsVisible);
                EXPECT_TRUE(l.address.isEmpty());
                EXPECT_EQ(l.heading, text("27_01"));
                EXPECT_TRUE(m.mayLeave());
                EXPECT_FALSE(m.keepsAwake());
            }
        }
    }
}
