// The Wi-Fi backup screen with a real browser on the other side: chromium
// opens the address the screen shows, downloads the archive, and uploads one
// through the restore form; the test answers the device's question.

#include "ScreenFixture.h"
#include "Eventually.h"

#include "backup/BackupPaths.h"
#include "backup/lan/LanAddress.h"
#include "backup/lan/WifiBackupServer.h"
#include "backup/screens/LocalBackupDlg.h"
#include "platform/core/Strings.h"
#include "toolkit/controls/DrawnButton.h"
#include "store/ports/BackupStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Two minutes, for the waits that depend on the browser's progress; the screen's own steps use the
// shorter form of the macro.
constexpr int kBrowserMs = 120000;

QString browserDir()
{
    return QStringLiteral(VQ_BROWSER_DIR);
}

// Gives an empty array when the file cannot be opened, so two missing files would compare equal. A
// test has to check for an empty result first.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The screen and its server run in the test process, the browser in a child process driven by a
// node script. A test opens the screen, waits until it is serving, starts the script with the
// address shown, and later collects what the script printed in output.
class BrowserTest : public BackupScreenTest {
protected:
    void SetUp() override
    {
        BackupScreenTest::SetUp();
        // The screen shows this machine's loopback address: the browser opens exactly what it shows.
        LanAddress::setLookupForTests([] { return QStringLiteral("127.0.0.1"); });
        // GTEST_SKIP returns from SetUp and the test body is not run, so a machine without the
        // browser tools reports a skip and not a failure.
        for (const char* tool : {"/usr/bin/chromium", "/usr/bin/chromedriver"})
            if (!QFileInfo(QString::fromLatin1(tool)).isExecutable())
                GTEST_SKIP() << tool << " is missing (scripts/install-deps installs it)";
        if (!QFileInfo(browserDir() + QStringLiteral("/node_modules/selenium-webdriver")).isDir())
            GTEST_SKIP() << "selenium-webdriver is not installed in " << browserDir().toStdString()
                         << " (scripts/install-deps runs npm ci there)";
    }

    // Starts the browser script; the event loop keeps turning while it runs.
    void startBrowser(const QStringList& args)
    {
        // The script is named by a relative path, so node must start in the folder that holds it.
        browser.setWorkingDirectory(browserDir());
        // Standard output is compared with expected text, so error messages must not mix into it;
        // they are shown when the script fails.
        browser.setProcessChannelMode(QProcess::SeparateChannels);
        browser.start(QStringLiteral("node"), QStringList{QStringLiteral("browse.mjs")} + args);
        ASSERT_TRUE(browser.waitForStarted(10000));
    }
    void waitForBrowser()
    {
        // Waits on the state and not with QProcess::waitForFinished(), which would block this
        // thread while the browser still needs answers from the screen living in it.
        ASSERT_EVENTUALLY_WITHIN(browser.state() == QProcess::NotRunning, kBrowserMs);
        output = QString::fromUtf8(browser.readAllStandardOutput());
        ASSERT_EQ(browser.exitCode(), 0) << browser.readAllStandardError().toStdString();
    }

    LocalBackupDlg* open()
    {
        auto* dlg = new LocalBackupDlg(BackupStore(*gDBAccess), nullptr);
        present(dlg);
        return dlg;
    }

    QProcess browser;
    QString output;
    QTemporaryDir tmp;
};

} // namespace

TEST_F(BrowserTest, TheBrowserDownloadsTheArchiveTheScreenOffers)
{
    for (int i = 0; i < 3; ++i) {
        Data_Note n;
        n.setTitle(QStringLiteral("Browser %1").arg(i));
        addNote(n, QStringLiteral("downloaded text %1").arg(i));
    }
    LocalBackupDlg* dlg = open();
    dlg->backupButton()->click();
    // The address can be read only once the screen is serving, as the port is part of it.
    ASSERT_EVENTUALLY(dlg->model().state() == LocalBackupModel::State::Serving);
    const QString address = dlg->addressLabel()->text();
    ASSERT_TRUE(address.startsWith(QStringLiteral("http://127.0.0.1:")));
    const QString name = dlg->model().backupFileName();
    const QString downloads = tmp.filePath(QStringLiteral("downloads"));
    ASSERT_TRUE(QDir().mkpath(downloads));

    startBrowser({QStringLiteral("download"), address, downloads});
    waitForBrowser();
    // The script's output is the name of the file it saved, which must be the name the screen
    // offered.
    EXPECT_EQ(output.trimmed(), name);
    const QByteArray got = readAll(QDir(downloads).filePath(name));
    EXPECT_FALSE(got.isEmpty());
    // Compared with the archive in the backup folder, so a download that was cut short or altered
    // on the way shows.
    EXPECT_EQ(got, readAll(QDir(BackupPaths::scratchFolder()).filePath(name)));
}

TEST_F(BrowserTest, TheBrowserUploadsAnArchiveAndTheDeviceRestoresIt)
{
    for (int i = 0; i < 4; ++i) {
        Data_Note n;
        n.setTitle(QStringLiteral("From the laptop %1").arg(i));
        addNote(n, QStringLiteral("uploaded text %1").arg(i));
    }
    const QString name = backup(1);
    ASSERT_FALSE(name.isEmpty());
    // The new name has a space, which must come through the upload form unchanged to appear in the
    // device's question.
    const QString archive = tmp.filePath(QStringLiteral("laptop backup.qlb"));
    // Moved and not copied: with the archive gone from the backup folder and the store cleared,
    // the four notes can only come back through the upload.
    ASSERT_TRUE(QFile::rename(QDir(BackupPaths::scratchFolder()).filePath(name), archive));
    clearStore();

    LocalBackupDlg* dlg = open();
    dlg->restoreButton()->click();
    ASSERT_EVENTUALLY(dlg->model().state() == LocalBackupModel::State::Serving);
    const QString restored = LocalizedString(QStringLiteral("34_21"));
    startBrowser({QStringLiteral("restore"), dlg->addressLabel()->text(), archive, restored});

    // The device's question, answered on the device.
    ASSERT_EVENTUALLY_WITHIN(alerts.count() == 1, kBrowserMs);
    // The question must give the name and size of the uploaded file, so that the user can tell
    // what is about to be restored.
    EXPECT_EQ(alerts.last().message,
              LocalBackupModel::uploadQuestion(QStringLiteral("laptop backup.qlb"), QFileInfo(archive).size()));
    alerts.answer(LocalizedString(QStringLiteral("31_05")));
    ASSERT_EVENTUALLY_WITHIN(dlg->model().state() == LocalBackupModel::State::Restored, kBrowserMs);
    EXPECT_EQ(noteCount(), 4);

    // The script is waited for only now. It stays in the restore until the question is answered,
    // so waiting for it before the answer would run into the time limit.
    waitForBrowser();
    EXPECT_TRUE(output.contains(restored)) << output.toStdString();
    EXPECT_FALSE(output.contains(LocalizedString(QStringLiteral("34_23"))));   // no form after a restore
}
