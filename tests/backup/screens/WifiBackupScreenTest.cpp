// The Wi-Fi backup screen end to end: a real server on a free port, curl as
// the browser, the device's question answered, pictures of each state.

#include "ScreenFixture.h"
#include "Curl.h"
#include "Eventually.h"

#include "backup/BackupPaths.h"
#include "backup/lan/BackupHttp.h"
#include "backup/lan/LanAddress.h"
#include "backup/lan/WifiBackupServer.h"
#include "backup/screens/LocalBackupDlg.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/ProgressView.h"
#include "store/ports/BackupStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Shows a LocalBackupDlg in the fixture's navigation stack and drives it from both sides: its
// buttons as the user, curl as the browser. Server steps finish later than the call that starts
// them, so tests wait for a state with ASSERT_EVENTUALLY before they look at labels.
class WifiBackupScreenTest : public BackupScreenTest {
protected:
    LocalBackupDlg* open()
    {
        // The stack made by present() holds the screen, so the pointer is not to be used after
        // closeScreen() or another open().
        auto* dlg = new LocalBackupDlg(BackupStore(*gDBAccess), nullptr);
        present(dlg);
        return dlg;
    }
    void addNotes(int n)
    {
        for (int i = 0; i < n; ++i) {
            Data_Note note;
            note.setTitle(QStringLiteral("Wi-Fi %1").arg(i));
            addNote(note, QStringLiteral("body %1").arg(i));
        }
    }
    // The page's address as a browser on this machine reaches it.
    static QString local(const LocalBackupDlg* dlg, const QString& path = QStringLiteral("/"))
    {
        return QStringLiteral("http://127.0.0.1:%1%2?t=%3")
            .arg(dlg->server()->port())
            .arg(path, dlg->server()->accessToken());
    }
    // A press as the mouse gives it, on the window at the control's place.
    static void press(QWidget* control)
    {
        QWidget* window = control->window();
        // mapTo() gives the control's centre in window coordinates; the click goes to the window,
        // and Qt finds the control under it, as with a real mouse.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, control->rect().center()));
    }
    static CurlResult upload(const LocalBackupDlg* dlg, const QString& archive, const QString& browserName)
    {
        // curl sends the archive under browserName instead of its name on disk, with the button as
        // a second form field.
        return runCurl({QStringLiteral("-F"), QStringLiteral("file=@%1;filename=%2").arg(archive, browserName),
                        QStringLiteral("-F"), QStringLiteral("button=Submit"), local(dlg)});
    }
    QTemporaryDir tmp;
};

} // namespace

TEST_F(WifiBackupScreenTest, TheScreenOffersTwoChoices)
{
    LocalBackupDlg* dlg = open();
    EXPECT_TRUE(dlg->backupButton()->isVisible());
    EXPECT_TRUE(dlg->restoreButton()->isVisible());
    EXPECT_EQ(dlg->backupButton()->geometry(), QRect(85, 360, 370, 46));
    EXPECT_EQ(dlg->headingLabel()->text(), text("34_07"));
    EXPECT_FALSE(dlg->addressLabel()->isVisible());
    EXPECT_FALSE(dlg->browserPicture()->isVisible());
    // The folder exists as soon as the screen opens, but sleep is left alone until a choice is
    // made.
    EXPECT_TRUE(QFileInfo(BackupPaths::scratchFolder()).isDir());
    EXPECT_TRUE(sleepCalls.isEmpty());
    png(QStringLiteral("wifi-choosing"));
}

TEST_F(WifiBackupScreenTest, ARestoreFromTheBrowserIsAskedOnTheDeviceAndMerged)
{
    addNotes(3);
    // backup(1) leaves its file in the scratch folder, where the rename below picks it up.
    const QString name = backup(1);
    ASSERT_FALSE(name.isEmpty());
    const QString archive = tmp.filePath(QStringLiteral("from-laptop.qlb"));
    ASSERT_TRUE(QFile::rename(QDir(BackupPaths::scratchFolder()).filePath(name), archive));
    // With the store emptied, the 3 notes counted at the end can only come from the upload.
    clearStore();

    LocalBackupDlg* dlg = open();
    dlg->restoreButton()->click();
    ASSERT_EVENTUALLY(dlg->model().state() == LocalBackupModel::State::Serving);
    EXPECT_FALSE(dlg->restoreButton()->isVisible());
    EXPECT_EQ(dlg->headingLabel()->text(), text("27_01"));
    EXPECT_EQ(dlg->textLabel()->text(), text("34_14"));
    EXPECT_EQ(dlg->addressLabel()->text(), QStringLiteral("http://192.168.1.20:%1/?t=%2")
                                               .arg(dlg->server()->port())
                                               .arg(dlg->server()->accessToken()));
    EXPECT_TRUE(dlg->addressLabel()->isVisible());
    EXPECT_TRUE(dlg->browserPicture()->isVisible());
    EXPECT_FALSE(dlg->fileLabel()->isVisible());
    // The whole address fits its line, even with the longest IPv4 address and port.
    const QString longest = QStringLiteral("http://255.255.255.255:65535/?t=") + dlg->server()->accessToken();
    EXPECT_LE(dlg->addressLabel()->fontMetrics().horizontalAdvance(longest), dlg->addressLabel()->width());
    EXPECT_EQ(sleepCalls, QStringList{QStringLiteral("disable")});
    png(QStringLiteral("wifi-serving-restore"));

    const CurlResult sent = runCurl({QStringLiteral("-F"), QStringLiteral("file=@%1;filename=from-laptop.qlb").arg(archive),
                                     QStringLiteral("-F"), QStringLiteral("button=Submit"), local(dlg)});
    // 200 says that the upload arrived, not that it was restored: the question on the device is
    // still to be answered.
    EXPECT_EQ(sent.status, 200);
    ASSERT_EVENTUALLY(alerts.count() == 1);
    EXPECT_EQ(alerts.last().title, text("34_25"));
    // The name the browser sent and the size that arrived.
    EXPECT_EQ(alerts.last().message, LocalBackupModel::uploadQuestion(QStringLiteral("from-laptop.qlb"), QFileInfo(archive).size()));
    EXPECT_TRUE(alerts.last().message.contains(QStringLiteral("from-laptop.qlb")));
    alerts.answer(text("31_05"));
    ASSERT_EVENTUALLY(dlg->model().state() == LocalBackupModel::State::Restored);
    EXPECT_EQ(noteCount(), 3);
    EXPECT_EQ(dlg->textLabel()->text(), text("34_11"));
    EXPECT_TRUE(dlg->addressLabel()->text().isEmpty());
    EXPECT_FALSE(dlg->progressView()->isVisible());
    // The auto-sync notice is waited for; the reload notice is then checked at once and must have
    // come by that time.
    ASSERT_EVENTUALLY(notices.contains(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT")));
    EXPECT_TRUE(notices.contains(QStringLiteral("NOTI_RELOAD_EVENT")));
    // One pair for the whole visit: disabled after the choice, enabled when the restore ended, not
    // when the screen closes.
    EXPECT_EQ(sleepCalls, (QStringList{QStringLiteral("disable"), QStringLiteral("enable")}));
    // The page keeps showing the outcome, without a form.
    const CurlResult page = runCurl({local(dlg)});
    // The page carries the text HTML-escaped, so the expected words are escaped the same way
    // before the search.
    EXPECT_TRUE(page.body.contains(text("34_21").toHtmlEscaped().toUtf8()));
    EXPECT_FALSE(page.body.contains("<form"));
    png(QStringLiteral("wifi-restored"));
}

TEST_F(WifiBackupScreenTest, ABackupIsServedAndLeavingRemovesItWithTheScratchFolder)
{
    addNotes(2);
    LocalBackupDlg* dlg = open();
    dlg->backupButton()->click();
    ASSERT_EVENTUALLY(dlg->model().state() == LocalBackupModel::State::Serving);
    const QString name = dlg->model().backupFileName();
    ASSERT_FALSE(name.isEmpty());
    EXPECT_EQ(dlg->headingLabel()->text(), text("27_11"));
    EXPECT_EQ(dlg->textLabel()->text(), text("34_13"));
    EXPECT_EQ(dlg->fileLabel()->text(), text("34_16") + QLatin1Char('\n') + name);
    EXPECT_TRUE(dlg->fileLabel()->isVisible());
    png(QStringLiteral("wifi-serving-backup"));

    const QString archive = QDir(BackupPaths::scratchFolder()).filePath(name);
    const QString target = tmp.filePath(QStringLiteral("downloaded.qlb"));
    // The file name is percent-encoded to be a valid path, and the server has to decode it to find
    // the archive.
    EXPECT_EQ(runCurl({local(dlg, QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name)))}, target).status, 200);
    EXPECT_EQ(readAll(target), readAll(archive));
    EXPECT_EQ(sleepCalls, QStringList{QStringLiteral("disable")});   // awake while serving

    closeScreen();
    // Closing the screen takes away the archive, its folder and the block on sleep, so all three
    // are checked after closeScreen() alone.
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_FALSE(QFileInfo::exists(BackupPaths::scratchFolder()));
    EXPECT_EQ(sleepCalls, (QStringList{QStringLiteral("disable"), QStringLiteral("enable")}));
    // Opening the screen again makes the folder again.
    open();
    EXPECT_TRUE(QFileInfo(BackupPaths::scratchFolder()).isDir());
}

TEST_F(WifiBackupScreenTest, ATakenPortIsReportedAndNoDeadAddressIsShown)
{
    QTcpServer holder;
    // Port 0 gives holder a free port, which it keeps until the test ends. The variable then
    // replaces the fixture's 0 before open(), so the server is sent to a port it cannot have.
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    qputenv("VQ_LAN_BACKUP_PORT", QByteArray::number(holder.serverPort()));
    LocalBackupDlg* dlg = open();
    dlg->restoreButton()->click();
    ASSERT_EVENTUALLY(dlg->model().state() == LocalBackupModel::State::ServerFailed);
    EXPECT_TRUE(dlg->textLabel()->text().contains(QString::number(holder.serverPort())));
    EXPECT_FALSE(dlg->addressLabel()->isVisible());
    EXPECT_TRUE(dlg->addressLabel()->text().isEmpty());
    EXPECT_FALSE(dlg->progressView()->isVisible());
    // Sleep is blocked from the choice on, before the server has started, so a failed start has to
    // release it too.
    EXPECT_EQ(sleepCalls, (QStringList{QStringLiteral("disable"), QStringLiteral("enable")}));
    png(QStringLiteral("wifi-port-taken"));
}

TEST_F(WifiBackupScreenTest, WithoutANetworkAddressTheScreenSaysSo)
{
    LanAddress::setLookupForTests([] { return QString(); });
    LocalBackupDlg* dlg = open();
    dlg->restoreButton()->click();
    ASSERT_EVENTUALLY(dlg->model().state() == LocalBackupModel::State::Serving);
    // The state is Serving as with an address; only the text and the hidden parts tell the
    // difference.
    EXPECT_EQ(dlg->textLabel()->text(), text("34_15"));
    EXPECT_FALSE(dlg->addressLabel()->isVisible());
    EXPECT_FALSE(dlg->browserPicture()->isVisible());
    EXPECT_TRUE(dlg->server()->isRunning());   // still serving, as the page may be reached otherwise
}

// The next upload may come in before the screen hears that a restore ended:
// the screen tells the outcome of the restore that ended, not the state the
// page has moved on to; the next restore then tells its own.
TEST_F(WifiBackupScreenTest, AnUploadRightAfterARestoreLeavesThatRestoresOutcome)
{
    addNotes(3);
    const QString name = backup(1);
    ASSERT_FALSE(name.isEmpty());
    const QString archive = tmp.filePath(QStringLiteral("from-laptop.qlb"));
    ASSERT_TRUE(QFile::rename(QDir(BackupPaths::scratchFolder()).filePath(name), archive));
    clearStore();

    LocalBackupDlg* dlg = open();
    press(dlg->restoreButton());
    ASSERT_EVENTUALLY(dlg->model().state() == LocalBackupModel::State::Serving);
    ASSERT_EQ(upload(dlg, archive, QStringLiteral("from-laptop.qlb")).status, 200);
    ASSERT_EVENTUALLY(alerts.count() == 1);

    // As the restore ends, before the screen is told: the browser sends the file again.
    int sentAgain = 0;
    // Runs while the end of the restore is being announced, which puts the second upload in before
    // the screen reacts. Once sentAgain holds a status, a further announcement sends nothing more.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("endRestoreBackup"), [&](const Notification&) {
        if (sentAgain == 0)
            sentAgain = upload(dlg, archive, QStringLiteral("again.qlb")).status;
    });
    alerts.answer(text("31_05"));
    ASSERT_EVENTUALLY(dlg->model().state() == LocalBackupModel::State::Restored);
    // The lambda holds references to this test's locals, so it has to go before they do.
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(sentAgain, 200);
    // The page already waits on the second upload while the screen shows Restored and the first
    // outcome; the two are meant to differ here.
    EXPECT_EQ(dlg->server()->serverStatus(), RestoreHttp::Waiting);
    EXPECT_EQ(noteCount(), 3);
    EXPECT_EQ(dlg->textLabel()->text(), text("34_11"));
    ASSERT_EVENTUALLY(notices.contains(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT")));

    // The upload that came in meanwhile is asked about and told in its turn.
    ASSERT_EVENTUALLY(alerts.count() == 1);
    EXPECT_TRUE(alerts.last().message.contains(QStringLiteral("again.qlb")));
    alerts.answer(text("31_05"));
    // Restored is already the state left by the first restore, so it proves nothing by itself. The
    // text moving away from 34_11 shows that the second one ended.
    ASSERT_EVENTUALLY(!dlg->server()->restoring() && dlg->model().state() == LocalBackupModel::State::Restored &&
                      dlg->textLabel()->text() != text("34_11"));
    // The same archive again: its 3 notes are in the store already, so none is added and the count
    // stays 3.
    EXPECT_EQ(dlg->textLabel()->text(), text("bk_restored_nothing_new"));
    EXPECT_EQ(noteCount(), 3);
}
