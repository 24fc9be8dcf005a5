// The File Backup screen as the hub opens it, pressed with the mouse where
// the user sees each control: its password row sets the password new
// backups are locked with, and every restore says what happened: nothing
// new, another password, a picture left behind (whose note then shows no
// empty frame). The password is typed twice; a backup locked with another
// password asks for its own; a backup on a full disk says so, on this screen
// and on the Wi-Fi page. A restore arms the alarms it brings before it says
// it is done.

#include "Curl.h"
#include "Eventually.h"
#include "ListFixture.h"
#include "TempHome.h"

#include "app/assembly/AppAssembly.h"
#include "backup/BackupJob.h"
#include "backup/BackupPaths.h"
#include "backup/lan/WifiBackupServer.h"
#include "backup/screens/LocalBackupDlg.h"
#include "backup/screens/iTunesBackupDlg.h"
#include "platform/core/Clock.h"
#include "platform/core/DelayedCall.h"
#include "platform/core/Strings.h"
#include "platform/notifications/NotificationScheduler.h"
#include "platform/popover/NavController.h"
#include "platform/secrets/ServiceConfig.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ViewAnimation.h"
#include "settings/hub/HubScreens.h"
#include "store/DBAccess.h"
#include "store/StoreAlarmPlans.h"
#include "store/StoreAlarmQueries.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/Function.h"
#include "toolkit/dates/FunctionDates.h"
#include "store/ports/BackupStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

namespace {

QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

class BackupScreenEndToEnd : public ListTest::ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        ViewAnimation::setEnabled(false);
        DelayedCall::dropAll();
    }
    void TearDown() override
    {
        nav.reset();
        QCoreApplication::processEvents();
        DelayedCall::dropAll();
        ViewAnimation::setEnabled(true);
        ListFixture::TearDown();
    }
    iTunesBackupDlg* open() { return present(qobject_cast<iTunesBackupDlg*>(assembleHubScreens().fileBackup())); }
    template <class Screen>
    Screen* present(Screen* screen)
    {
        EXPECT_NE(screen, nullptr);
        if (!screen)
            return nullptr;
        nav = std::make_unique<NavController>(screen);
        nav->resize(screen->contentSize() + QSize(0, NavController::kBarHeight));
        nav->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(nav.get()));
        return screen;
    }
    static void press(QWidget* control, QPoint at)
    {
        QWidget* window = control->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, at));
    }
    static void pressRow(GroupedTable* table, int row)
    {
        press(table->viewport(), table->rowRect({0, row}).center());
    }
    // Types password into the row's question and saves it.
    void setPassword(iTunesBackupDlg* dlg, const QString& password)
    {
        QSignalSpy saved(dlg, &iTunesBackupDlg::passwordSaved);
        pressRow(dlg->passwordTable(), 0);
        ASSERT_EQ(alerts.count(), 1);
        EXPECT_EQ(alerts.last().title, text("bk_password"));
        EXPECT_TRUE(alerts.last().secureText);
        ASSERT_EQ(alerts.last().textFields.size(), 2);   // typed, and typed again
        alerts.answer(text("bk_password_save"), {password, password});
        ASSERT_EVENTUALLY(saved.count() == 1);
    }
    // Restores the listed backup; the message it ends with, answered.
    void restore(iTunesBackupDlg* dlg, QString* message)
    {
        pressRow(dlg->table(), 0);
        ASSERT_EQ(alerts.count(), 1);
        alerts.answer(0);
        ASSERT_EVENTUALLY(alerts.count() == 1 && !dlg->isRunning());
        *message = alerts.last().message;
        alerts.answer(0);
    }
    QString restored(iTunesBackupDlg* dlg)
    {
        QString message;
        restore(dlg, &message);
        return message;
    }
    void png(const QString& name)
    {
        QCoreApplication::processEvents();
        ASSERT_TRUE(nav->grab().save(testOutputDir("assembly") + "/" + name + ".png"));
    }
    QString detail(iTunesBackupDlg* dlg) const { return dlg->passwordTable()->row({0, 0}).detail; }

    ScriptedAlerts alerts;
    std::unique_ptr<NavController> nav;
};

TEST_F(BackupScreenEndToEnd, ThePasswordRowLocksNewBackupsAndEachRestoreSaysWhatHappened)
{
    // A note flagged with a photo whose file is gone: its backup cannot carry it.
    const int idx = addNote({.title = QStringLiteral("Trip"), .text = QStringLiteral("Trip\nthe photo is gone")});
    ASSERT_TRUE(gDBAccess->exec(
        QStringLiteral("UPDATE note SET html = 1, image = 'img_gone.jpg' WHERE idx = %1").arg(idx)));
    iTunesBackupDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    // The standard password, and what it means, before anything is set.
    ASSERT_EVENTUALLY(dlg->passwordKnown());
    EXPECT_EQ(detail(dlg), text("bk_password_standard"));
    png(QStringLiteral("file-backup-standard-password"));

    ASSERT_NO_FATAL_FAILURE(setPassword(dlg, QStringLiteral("our-own-2026")));
    EXPECT_EQ(ServiceConfig::backupPassword(), QStringLiteral("our-own-2026"));
    EXPECT_EQ(detail(dlg), text("bk_password_own"));
    png(QStringLiteral("file-backup-own-password"));

    // A password the archive cannot carry is refused with a reason, and nothing changes.
    pressRow(dlg->passwordTable(), 0);
    alerts.answer(text("bk_password_save"), {QStringLiteral("mit Umlaut ä"), QStringLiteral("mit Umlaut ä")});
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().message, text("bk_password_not_ascii"));
    alerts.answer(0);
    EXPECT_EQ(ServiceConfig::backupPassword(), QStringLiteral("our-own-2026"));

    press(dlg->backupButton(), dlg->backupButton()->rect().center());
    ASSERT_EQ(alerts.count(), 1);
    alerts.answer(0);
    ASSERT_EVENTUALLY(!dlg->isRunning() && dlg->entries().size() == 1);
    EXPECT_TRUE(alerts.isEmpty());

    // Every note is here already: nothing is added, and the message says so.
    EXPECT_EQ(restored(dlg), text("bk_restored_nothing_new"));

    // Back to the standard password: the backup locked with ours asks for its own, not "damaged".
    ASSERT_NO_FATAL_FAILURE(setPassword(dlg, QString()));
    EXPECT_EQ(ServiceConfig::backupPassword(), ServiceConfig::defaultBackupPassword());
    EXPECT_EQ(detail(dlg), text("bk_password_standard"));
    EXPECT_EQ(restored(dlg), text("bk_file_password_message").arg(dlg->entries().first().fileName));

    // With ours again, into an empty store: restored, less the missing photo,
    // and the note no longer claims a photo.
    ASSERT_TRUE(gDBAccess->exec("DELETE FROM note"));
    ASSERT_NO_FATAL_FAILURE(setPassword(dlg, QStringLiteral("our-own-2026")));
    EXPECT_EQ(restored(dlg), text("bk_restored_picture_skipped"));
    const QList<Data_Note> notes = gDBAccess->getNoteListByFolderIdxFull(0, 1, 0, std::nullopt, std::nullopt, true, true);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.front().title(), QStringLiteral("Trip"));
    EXPECT_EQ(notes.front().html() & 0x1, 0);
}

// The archive a backup made now would become is the device that is always
// full: its writes fail for want of room. Returns the part file's path.
QString fillTheDiskForTheNextBackup()
{
    Clock::advance(60);   // a name no earlier backup took
    const QString part = QDir(BackupPaths::scratchFolder())
                             .filePath(BackupPaths::archiveName(functionDates().getDateStrUSFromDate2(Clock::now()))
                                       + QStringLiteral(".part"));
    if (!QDir().mkpath(BackupPaths::scratchFolder()) || !QFile::link(QStringLiteral("/dev/full"), part))
        return {};
    return part;
}

// Pressed on the window, the questions answered: the password row asks for
// the password twice and keeps nothing when the two differ; a backup locked
// with a password no longer set asks for that file's password, restores
// with it and keeps it nowhere; a backup on a full disk says the disk is full.
TEST_F(BackupScreenEndToEnd, ThePasswordIsTypedTwiceAFileBringsItsOwnAndAFullDiskIsNamed)
{
    addNote({.title = QStringLiteral("Kept"), .text = QStringLiteral("Kept\nlocked with our own password")});
    iTunesBackupDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EVENTUALLY(dlg->passwordKnown());

    struct Typed {
        const char* what;
        QString typed, again;
    };
    for (const Typed& c : {Typed{"a typo in the second", QStringLiteral("our-own-2026"), QStringLiteral("our-own-2062")},
                           Typed{"the second left empty", QStringLiteral("our-own-2026"), QString()},
                           Typed{"the first left empty", QString(), QStringLiteral("our-own-2026")}}) {
        SCOPED_TRACE(c.what);
        QSignalSpy saved(dlg, &iTunesBackupDlg::passwordSaved);
        pressRow(dlg->passwordTable(), 0);
        ASSERT_EQ(alerts.count(), 1);
        EXPECT_EQ(alerts.last().textFields,
                  QStringList({text("bk_password_field"), text("bk_password_confirm_field")}));
        EXPECT_TRUE(alerts.last().secureText);
        alerts.answer(text("bk_password_save"), {c.typed, c.again});
        ASSERT_EQ(alerts.count(), 1);
        EXPECT_EQ(alerts.last().message, text("bk_password_mismatch"));
        alerts.answer(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(saved.count(), 0);
        EXPECT_EQ(ServiceConfig::backupPassword(), ServiceConfig::defaultBackupPassword());
        EXPECT_EQ(detail(dlg), text("bk_password_standard"));
    }

    // A backup under our own password, then back to the standard one.
    ASSERT_NO_FATAL_FAILURE(setPassword(dlg, QStringLiteral("our-own-2026")));
    press(dlg->backupButton(), dlg->backupButton()->rect().center());
    ASSERT_EQ(alerts.count(), 1);
    alerts.answer(0);
    ASSERT_EVENTUALLY(!dlg->isRunning() && dlg->entries().size() == 1);
    ASSERT_TRUE(alerts.isEmpty());
    const QString fileName = dlg->entries().first().fileName;
    ASSERT_NO_FATAL_FAILURE(setPassword(dlg, QString()));
    ASSERT_TRUE(gDBAccess->exec("DELETE FROM note"));
    auto notesHere = [] {
        return gDBAccess->getNoteListByFolderIdxFull(0, 1, 0, std::nullopt, std::nullopt, true, true).size();
    };

    // Neither the set password nor the standard one opens it: its own is
    // asked for, masked. A wrong one says so; the right one restores.
    struct Own {
        QString password;
        QString message;
        qsizetype notes;
    };
    for (const Own& c : {Own{QStringLiteral("not-this-one"), text("bk_file_password_wrong"), 0},
                         Own{QStringLiteral("our-own-2026"), text("34_11"), 1}}) {
        SCOPED_TRACE(c.password.toStdString());
        pressRow(dlg->table(), 0);
        ASSERT_EQ(alerts.count(), 1);
        alerts.answer(0);   // restore it
        ASSERT_EVENTUALLY(!dlg->isRunning() && alerts.count() == 1);
        EXPECT_EQ(alerts.last().message, text("bk_file_password_message").arg(fileName));
        EXPECT_EQ(alerts.last().textFields, QStringList{text("bk_password_field")});
        EXPECT_TRUE(alerts.last().secureText);
        alerts.answer(text("bk_file_password_restore"), {c.password});
        ASSERT_EVENTUALLY(!dlg->isRunning() && alerts.count() == 1);
        EXPECT_EQ(alerts.last().message, c.message);
        alerts.answer(0);
        EXPECT_EQ(notesHere(), c.notes);
    }
    EXPECT_EQ(ServiceConfig::backupPassword(), ServiceConfig::defaultBackupPassword()) << "kept nowhere";
    EXPECT_EQ(detail(dlg), text("bk_password_standard"));

    // A full disk: the archive being written takes no byte, and the screen says why.
    const QString part = fillTheDiskForTheNextBackup();
    ASSERT_FALSE(part.isEmpty());
    press(dlg->backupButton(), dlg->backupButton()->rect().center());
    ASSERT_EQ(alerts.count(), 1);
    alerts.answer(0);
    ASSERT_EVENTUALLY(!dlg->isRunning() && alerts.count() == 1);
    EXPECT_EQ(alerts.last().message, text("bk_backup_disk_full"));
    alerts.answer(0);
    EXPECT_EQ(dlg->entries().size(), 1);
    EXPECT_FALSE(QFileInfo(part).isSymLink()) << "nothing is left behind";
}

// A backup holding a to-do due later today, an anniversary tomorrow and a
// to-do already passed, each with its alarm, restored into an empty store
// from the File Backup screen: when "The backup was restored." shows, the
// alarms are planned as a saving editor plans them (the passed to-do's
// none), they are in the alarm file for the next start, and each rings at
// its time.
TEST_F(BackupScreenEndToEnd, ARestoreArmsTheAlarmsItBringsBeforeItSaysItIsDone)
{
    // The application's wiring of the alarms, over a scheduler of our own.
    NotificationScheduler scheduler(home->file(QStringLiteral("restored-alarms.json")));
    QStringList fired;
    scheduler.setFiredHandler([&fired](const LocalNotification& n) { fired << n.todoEvent(); });
    gFunction->setNotificationScheduler(&scheduler);
    installStoreAlarmQueries();
    struct Unwire {
        ~Unwire()
        {
            StoreAlarmPlans::setPlanner(nullptr);
            gFunction->setAlarmQueries(nullptr);
            gFunction->setNotificationScheduler(nullptr);
        }
    } unwire;

    struct Item {
        QString title;
        int kind;
        double due;
        int allDay;
        int alarmUnit, alarmCount;   // a timed alarm at its due time; an all-day one at minutes into its day
        QString rings;               // "yyyy-MM-dd HH:mm", empty for nothing
    };
    // The clock stands at Tuesday 2026-06-09 10:00 in Seoul.
    const QList<Item> items = {
        {QStringLiteral("Call the bank"), 1, ListTest::seoul(2026, 6, 9, 15), 0, 1, 0, QStringLiteral("2026-06-09 15:00")},
        {QStringLiteral("Mina's birthday"), 3, ListTest::seoul(2026, 6, 10), 1, 0, 15 * 60, QStringLiteral("2026-06-10 15:00")},
        {QStringLiteral("Water the plants"), 1, ListTest::seoul(2026, 6, 9, 8), 0, 1, 0, QString()},
    };
    for (const Item& it : items) {
        const int idx = addNote({.title = it.title, .kind = it.kind, .duedate = it.due, .nodate = 0,
                                 .text = it.title + QStringLiteral("\nwith its alarm")});
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("UPDATE note SET alarm=1, alarmvalunit=%1, alarmvalcount=%2, "
                                                   "extraint1=%3, repeatmode=%4, repeatunit=%5, repeatcount=1 "
                                                   "WHERE idx=%6")
                                        .arg(it.alarmUnit)
                                        .arg(it.alarmCount)
                                        .arg(it.allDay)
                                        .arg(it.kind == 3 ? 1 : 0)
                                        .arg(it.kind == 3 ? 3 : 0)
                                        .arg(idx)));
    }
    iTunesBackupDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    press(dlg->backupButton(), dlg->backupButton()->rect().center());
    ASSERT_EQ(alerts.count(), 1);
    alerts.answer(0);
    ASSERT_EVENTUALLY(!dlg->isRunning() && dlg->entries().size() == 1);
    ASSERT_TRUE(alerts.isEmpty());

    // A fresh home: no note, nothing planned.
    ASSERT_TRUE(gDBAccess->exec("DELETE FROM note"));
    scheduler.cancelAllLocalNotifications();

    pressRow(dlg->table(), 0);
    ASSERT_EQ(alerts.count(), 1);
    alerts.answer(0);   // restore it
    ASSERT_EVENTUALLY(alerts.count() == 1 && !dlg->isRunning());
    EXPECT_EQ(alerts.last().message, text("34_11"));

    // As the message shows.
    QHash<QString, int> idxOf;
    for (const Data_Note& n : gDBAccess->getNoteListByFolderIdxFull(0, 1, 0, std::nullopt, std::nullopt, true, true))
        idxOf.insert(n.title(), n.idx());
    ASSERT_EQ(idxOf.size(), items.size());
    QStringList expected;
    for (const Item& it : items)
        if (!it.rings.isEmpty())
            expected << QStringLiteral("%1@%2").arg(idxOf.value(it.title)).arg(it.rings);
    expected.sort();
    auto planned = [](const QList<LocalNotification>& records) {
        QStringList out;
        for (const LocalNotification& n : records)
            out << QStringLiteral("%1@%2").arg(n.todoEvent(), QDateTime::fromSecsSinceEpoch(qint64(n.fireDate()))
                                                                  .toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        out.sort();
        return out;
    };
    EXPECT_EQ(planned(scheduler.scheduledLocalNotifications()), expected);
    EXPECT_EQ(planned(NotificationScheduler(scheduler.filePath()).scheduledLocalNotifications()), expected)
        << "in the alarm file for the next start";
    alerts.answer(0);

    // What rings: each at its time, once; the passed to-do never.
    scheduler.checkDue();
    EXPECT_TRUE(fired.isEmpty());
    for (const Item& it : items) {
        if (it.rings.isEmpty())
            continue;
        SCOPED_TRACE(it.title.toStdString());
        fired.clear();
        Clock::setFixed(double(
            QDateTime::fromString(it.rings, QStringLiteral("yyyy-MM-dd HH:mm")).toSecsSinceEpoch()));
        scheduler.checkDue();
        EXPECT_EQ(fired, QStringList{QString::number(idxOf.value(it.title))});
    }
}

// The Wi-Fi page's backup on a full disk says the disk is full.
TEST_F(BackupScreenEndToEnd, TheWifiBackupOnAFullDiskSaysSo)
{
    addNote({.title = QStringLiteral("Kept"), .text = QStringLiteral("Kept\nnowhere to go")});
    auto* dlg = present(qobject_cast<LocalBackupDlg*>(assembleHubScreens().localBackup()));
    ASSERT_NE(dlg, nullptr);
    const QString part = fillTheDiskForTheNextBackup();
    ASSERT_FALSE(part.isEmpty());
    press(dlg->backupButton(), dlg->backupButton()->rect().center());
    ASSERT_EVENTUALLY(dlg->model().state() == LocalBackupModel::State::BackupFailed);
    EXPECT_EQ(dlg->textLabel()->text(), text("bk_backup_disk_full"));
    EXPECT_FALSE(QFileInfo(part).isSymLink()) << "nothing is left behind";
    EXPECT_EQ(dlg->server(), nullptr) << "nothing is offered";
}

// A password set before the screen opens: the row says so once the setting
// is read (off the UI thread), and the screen takes input meanwhile.
TEST_F(BackupScreenEndToEnd, APasswordSetBeforeTheScreenOpensIsShownOnceRead)
{
    ASSERT_TRUE(ServiceConfig::setValue(QStringLiteral("backup/password"), QStringLiteral("set-earlier")));
    iTunesBackupDlg* dlg = open();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EVENTUALLY(dlg->passwordKnown());
    EXPECT_EQ(detail(dlg), text("bk_password_own"));
    // Back to the standard one from the row, pressed on the window.
    ASSERT_NO_FATAL_FAILURE(setPassword(dlg, QString()));
    EXPECT_EQ(detail(dlg), text("bk_password_standard"));
    EXPECT_EQ(ServiceConfig::backupPassword(), ServiceConfig::defaultBackupPassword());
}

// The Wi-Fi restore page as the hub's Wi-Fi Backup opens it: without its
// code the page says where the full address is; the device's question names
// the upload's size; a second upload meanwhile is refused in words and never
// called uploaded; a restore that fails says why.
TEST_F(BackupScreenEndToEnd, TheWifiPageAndTheRestoreSayWhatHappened)
{
    qputenv("VQ_LAN_BACKUP_PORT", "0");
    addNote({.title = QStringLiteral("Kept"), .text = QStringLiteral("Kept\nlocked with another password")});
    // An archive locked with a password this computer no longer uses.
    ASSERT_TRUE(ServiceConfig::setValue(QStringLiteral("backup/password"), QStringLiteral("from-elsewhere")));
    QString archive;
    {
        QObject context;
        BackupJob job{BackupStore(*gDBAccess)};
        ASSERT_TRUE(job.startBackup(0, &context, {}, [&archive](const QString& name, const BackupReport&) {
            archive = QDir(BackupPaths::documents()).filePath(name.isEmpty() ? QStringLiteral("?") : name);
        }));
        ASSERT_EVENTUALLY(!archive.isEmpty());
        ASSERT_TRUE(QFileInfo::exists(archive));
    }
    ASSERT_TRUE(ServiceConfig::setValue(QStringLiteral("backup/password"), QString()));

    auto* dlg = present(qobject_cast<LocalBackupDlg*>(assembleHubScreens().localBackup()));
    ASSERT_NE(dlg, nullptr);
    press(dlg->restoreButton(), dlg->restoreButton()->rect().center());
    ASSERT_EVENTUALLY(dlg->model().state() == LocalBackupModel::State::Serving && dlg->server());
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(dlg->server()->port());
    const QString page = base + QStringLiteral("?t=") + dlg->server()->accessToken();

    const CurlResult bare = runCurl({base});
    EXPECT_EQ(bare.status, 403);
    EXPECT_TRUE(bare.body.contains(text("bk_page_no_code").toHtmlEscaped().toUtf8())) << bare.body.toStdString();

    auto upload = [&](const QString& browserName) {
        return runCurl({QStringLiteral("-F"), QStringLiteral("file=@%1;filename=%2").arg(archive, browserName),
                        QStringLiteral("-F"), QStringLiteral("button=Submit"), page});
    };
    EXPECT_EQ(upload(QStringLiteral("from-laptop.qlb")).status, 200);
    ASSERT_EVENTUALLY(alerts.count() == 1);
    const QString size = QLocale().formattedDataSize(QFileInfo(archive).size(), 1, QLocale::DataSizeTraditionalFormat);
    EXPECT_TRUE(alerts.last().message.contains(QStringLiteral("from-laptop.qlb"))) << alerts.last().message.toStdString();
    EXPECT_TRUE(alerts.last().message.contains(size)) << alerts.last().message.toStdString();

    const CurlResult second = upload(QStringLiteral("another.qlb"));
    EXPECT_EQ(second.status, 409);
    EXPECT_TRUE(second.body.contains(text("bk_page_busy").toHtmlEscaped().toUtf8()));
    EXPECT_FALSE(second.body.contains(text("34_20").toHtmlEscaped().toUtf8()));
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts.count(), 1);   // nobody is asked about it

    alerts.answer(1);   // restore it
    ASSERT_EVENTUALLY(dlg->model().state() == LocalBackupModel::State::RestoreFailed);
    EXPECT_EQ(dlg->textLabel()->text(), text("bk_restore_wrong_password"));
    qunsetenv("VQ_LAN_BACKUP_PORT");
}

} // namespace
