/*
 * Lists the backup folder's files and lets the user make, restore and delete backups and set the
 * password for new ones. Making and restoring each run as a BackupJob held in job_, which doubles
 * as the lock: while it is set, taps that would start a job, delete a file or change the password
 * return at once. A job goes from jobStarted through its end callback to jobEnded, and only then
 * to the list or a message. entries_ and the table's rows keep the same order, as rows are looked
 * up by index. Answers to questions arrive later, so they hold the screen through a QPointer.
 */
#include "backup/screens/iTunesBackupDlg.h"

#include "backup/BackupJob.h"
#include "backup/BackupPaths.h"
#include "backup/screens/BackupPasswordSetting.h"
#include "backup/screens/BackupScreenParts.h"
#include "backup/screens/RestoreMessages.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SleepInhibit.h"
#include "platform/ui/Alerts.h"
#include "store/ports/BackupStore.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/ProgressView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

using namespace BackupScreenParts;

namespace {

constexpr int kHeaderWidth = 540;
constexpr int kPasswordTop = 160;

// The folder as the user knows it: the home folder written "~".
QString shownFolder(const QString& path)
{
    const QString home = QDir::homePath();
    // The slash belongs to the comparison: with the home /home/me, /home/me/Backups becomes
    // ~/Backups, while /home/me2/Backups stays as it is.
    if (!home.isEmpty() && home != QLatin1String("/") && path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

} // namespace

iTunesBackupDlg::iTunesBackupDlg(const BackupStore& store, QWidget* parent) : NavScreen(parent), store_(store)
{
    setTitle(text("12_12"));
    setContentSize(QSize(540, 580));
    // Everything refreshFileList fills and lays out is made here, so build() comes first.
    build();
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("RELOAD_ITUNESSHARING_EVENT"),
                                                    [this](const Notification&) {
                                                        // During a job the event is passed over: the folder
                                                        // is read again after the job, at once on success or
                                                        // when the message about a failure closes.
                                                        if (!job_)
                                                            refreshFileList();
                                                    });
    refreshFileList();
}

iTunesBackupDlg::~iTunesBackupDlg()
{
    job_.reset();   // stops a running job; its result is dropped with this screen
    // Still set when the screen goes in the middle of a job: jobEnded has not run, and sleep would
    // stay disabled.
    if (awake_)
        SleepInhibit::enableSleep();
}

void iTunesBackupDlg::build()
{
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->setAutoFillBackground(false);
    content_ = new FilledArea;
    scroll_->setWidget(content_);

    header_ = new QWidget(content_);
    const QFont heading = FunctionAppearance::defaultBoldFontWithSize(18);
    const QFont body = FunctionAppearance::defaultFontWithSize(14);
    const Qt::Alignment topLeft = Qt::AlignLeft | Qt::AlignTop;
    label(header_, QRect(40, 20, 460, 30), heading, Qt::AlignLeft | Qt::AlignVCenter, Qt::black, true)
        ->setText(text("27_11"));
    label(header_, QRect(40, 50, 460, 80), body, topLeft, Qt::black, true)
        ->setText(text("39_36").replace(QStringLiteral("%@"), shownFolder(BackupPaths::documents())));
    backupBtn_ = longButton(header_, QRect(30, 110, 480, 50), text("39_35"));
    connect(backupBtn_, &QAbstractButton::clicked, this, &iTunesBackupDlg::OnBackup);

    // The password new backups are locked with, and what the standard one means.
    passwordTable_ = new GroupedTable(header_);
    passwordTable_->setScrollEnabled(false);
    passwordTable_->setBackgroundColor(Qt::transparent);
    passwordTable_->setGeometry(0, kPasswordTop, kHeaderWidth, 0);
    // As high as the taller of its two looks: the rows below stay where they are.
    showPasswordRow(true);
    passwordHeight_ = passwordTable_->contentHeight();
    // The second look measured is also the one shown until readOwn answers.
    showPasswordRow(false);
    passwordHeight_ = std::max(passwordHeight_, passwordTable_->contentHeight());
    passwordTable_->resize(kHeaderWidth, passwordHeight_);
    // The setting lives in a file: read off the UI thread, the row follows its answer.
    BackupPasswordSetting::readOwn(this, [this](bool own) {
        // A save can finish before this first read answers; the answer is then older than the
        // saved password and must not change the row back.
        if (!passwordSavedOnce_)
            showPasswordRow(own);
        passwordKnown_ = true;
    });
    connect(passwordTable_, &GroupedTable::rowTapped, this, [this](TableIndex) { askPassword(); });

    const int restoreTop = kPasswordTop + passwordTable_->height() + 10;
    label(header_, QRect(40, restoreTop, 460, 30), heading, Qt::AlignLeft | Qt::AlignVCenter, Qt::black, true)
        ->setText(text("27_01"));
    label(header_, QRect(40, restoreTop + 30, 460, 80), body, topLeft, Qt::black, true)->setText(text("39_37"));
    notice_ = label(header_, QRect(40, restoreTop + 80, 460, 20), body, Qt::AlignLeft | Qt::AlignVCenter, Qt::red,
                    true);
    notice_->setText(text("39_38"));
    // For a password table 80 high, restoreTop is 250: the header ends at 330 with files and at
    // 370 without. The 40 more make room for the notice, which lies at 330 to 350.
    headerWithFiles_ = restoreTop + 80;
    headerEmpty_ = restoreTop + 120;

    table_ = new GroupedTable(content_);
    table_->setScrollEnabled(false);
    table_->setBackgroundColor(Qt::transparent);
    connect(table_, &GroupedTable::rowTapped, this, [this](TableIndex i) {
        // While editing, a tap must not start a restore; the range check guards entries_ against
        // an index outside it.
        if (editing_ || i.row < 0 || i.row >= entries_.size())
            return;
        startRestoreBackup(entries_[i.row].fileName);
    });
    connect(table_, &GroupedTable::deleteRequested, this, [this](TableIndex i) { deleteRow(i.row); });

    // A child of the screen and not of the scrolled content, so it covers the visible area
    // wherever the list is scrolled to.
    progressView_ = new ProgressView(QRect(0, 0, 540, 580), 0.86, this);
    progressView_->showProgressInd(true);
    progressView_->show(false);
    updateEditItem();
}

void iTunesBackupDlg::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), background());
}

void iTunesBackupDlg::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    layoutContent();
}

void iTunesBackupDlg::layoutContent()
{
    scroll_->setGeometry(rect());
    progressView_->setGeometry(rect());
    const int headerHeight = entries_.isEmpty() ? headerEmpty_ : headerWithFiles_;
    header_->setGeometry(0, 0, kHeaderWidth, headerHeight);
    // Never narrower than the header: a viewport of 400 gives 540, one of 700 gives 700, where the
    // rows widen and the header stays at 540.
    const int width = std::max(kHeaderWidth, scroll_->viewport()->width());
    const int tableHeight = entries_.isEmpty() ? 0 : table_->contentHeight();
    table_->setGeometry(0, headerHeight, width, tableHeight);
    table_->setVisible(!entries_.isEmpty());
    // At least the viewport's height: nothing of the scroll area's own background shows.
    content_->resize(width, std::max(headerHeight + tableHeight, scroll_->viewport()->height()));
}

void iTunesBackupDlg::refreshFileList()
{
    // The rows below are added in the order of entries_, so a tapped row's index finds its file.
    entries_ = BackupFolderList::read(BackupPaths::documents(), functionDates());
    TableSection section;
    for (const BackupFolderEntry& e : entries_) {
        TableRow row;
        row.style = TableRow::Style::Subtitle;
        row.title = e.title;
        row.detail = e.fileName;
        row.height = 56;
        row.deletable = true;
        section.rows << row;
    }
    table_->setSections(entries_.isEmpty() ? QList<TableSection>{} : QList<TableSection>{section});
    // With no rows left there is nothing to edit, and the edit item, disabled for an empty list,
    // could not end the mode.
    if (entries_.isEmpty() && editing_)
        setEditing(false);
    header_->setAttribute(Qt::WA_NoSystemBackground);
    notice_->setVisible(entries_.isEmpty());
    // Comes after setSections: the layout asks the table for its new content height.
    layoutContent();
    updateEditItem();
}

void iTunesBackupDlg::updateEditItem()
{
    BarItem item = editing_ ? BarItem::done([this] { setEditing(false); })
                            : BarItem::custom(text("bk_edit"), [this] { setEditing(true); });
    item.enabled = !entries_.isEmpty() && !job_;
    setRightItem(item);
}

void iTunesBackupDlg::setEditing(bool editing)
{
    editing_ = editing && !entries_.isEmpty();
    table_->setEditing(editing_);
    updateEditItem();
}

void iTunesBackupDlg::OnBackup()
{
    if (job_)
        return;
    AlertQuestion q;
    q.style = AlertQuestion::Style::ActionSheet;
    q.title = text("39_39");
    q.buttons = {text("31_05"), text("31_06")};
    q.cancelIndex = 1;
    q.anchor = QRect(backupBtn_->mapTo(window(), QPoint(0, 0)), backupBtn_->size());
    QPointer<iTunesBackupDlg> self(this);
    showAlert(this, q, [self](int index, const QStringList&) {
        // Index 0 is the first of the buttons above; makeBackup checks job_ again, as a job may
        // have started while the sheet was open.
        if (self && index == 0)
            self->makeBackup();
    });
}

// Needs job_ set beforehand, since updateEditItem disables the edit item by it. awake_ remembers
// the request, so that each disableSleep is matched by one enableSleep, in jobEnded or in the
// destructor.
void iTunesBackupDlg::jobStarted()
{
    updateEditItem();
    if (!awake_) {
        SleepInhibit::disableSleep();
        awake_ = true;
    }
}

// Both end callbacks call this first. job_ must be gone before updateEditItem, which would
// otherwise leave the edit item disabled, and before a restore is tried again with a password,
// which would otherwise return at once. Back is enabled after either job, though only a restore
// disables it.
void iTunesBackupDlg::jobEnded()
{
    job_.reset();
    setBackEnabled(true);
    if (awake_) {
        SleepInhibit::enableSleep();
        awake_ = false;
    }
    updateEditItem();
}

void iTunesBackupDlg::makeBackup()
{
    if (job_)
        return;
    progressView_->raise();
    progressView_->setProgressBar(false, 0, true);
    progressView_->setInfo(text("34_08"));
    progressView_->showProgressInd(true);
    job_ = std::make_unique<BackupJob>(store_);
    jobStarted();
    QPointer<ProgressView> view(progressView_);
    // The end callback uses this without a guard because a result is dropped with the screen;
    // progress goes through a QPointer to the view.
    job_->startBackup(
        0, this,
        [view](double f) {
            if (view)
                view->setProgressBar(true, f, true);
        },
        [this](const QString& name, const BackupReport& report) {
            jobEnded();
            progressView_->show(false);
            // An empty name is how the job reports a failure: the detail goes to the log, the user
            // gets the plain reason.
            if (name.isEmpty()) {
                qInfo("Backup folder: the backup failed (%s)", qPrintable(report.detail));
                errorMessage(RestoreMessages::backupFailed(report));
                return;
            }
            refreshFileList();
        });
}

void iTunesBackupDlg::startRestoreBackup(const QString& fileName)
{
    if (job_)
        return;
    AlertQuestion q;
    q.style = AlertQuestion::Style::ActionSheet;
    q.title = text("39_40").replace(QStringLiteral("%@"), fileName);
    q.buttons = {text("31_05"), text("31_06")};
    q.cancelIndex = 1;
    QPointer<iTunesBackupDlg> self(this);
    showAlert(this, q, [self, fileName](int index, const QStringList&) {
        if (self && index == 0)
            self->restoreBackup(fileName);
    });
}

// Runs again for the same file when a password is needed. The first call comes without one; if the
// report says WrongPassword, askFilePassword asks for the file's own and calls this again with it.
// ownPasswordTried is then true, so a second WrongPassword ends in a message and not in another
// question.
void iTunesBackupDlg::restoreBackup(const QString& fileName, const QByteArray& filePassword)
{
    if (job_)
        return;
    progressView_->raise();
    progressView_->setInfo(text("34_10"));
    progressView_->showProgressInd(true);
    progressView_->setProgressBar(true, 0, true);
    job_ = std::make_unique<BackupJob>(store_);
    jobStarted();
    // Leaving would stop the merge part-way: the screen stays until it ends.
    setBackEnabled(false);
    QPointer<ProgressView> view(progressView_);
    const bool ownPasswordTried = !filePassword.isEmpty();
    job_->loadBackupFile(
        0, fileName, this,
        [view](double f) {
            if (view)
                view->setProgressBar(true, f, true);
        },
        [this, fileName, ownPasswordTried](int result, const BackupReport& report) {
            jobEnded();
            progressView_->show(false);
            // A failed or stopped restore may have merged notes too.
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_RELOAD_EVENT"));
            if (result == BackupFunction::kMerged) {
                refreshFileList();
                // Only a finished merge asks for a sync; a failed restore posts the reload alone.
                NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT"));
                if (!report.skippedNames.isEmpty())
                    qInfo("Backup folder: restored without %d file(s)", int(report.skippedNames.size()));
                QPointer<iTunesBackupDlg> self(this);
                showMessage(this, {}, RestoreMessages::text(true, report), text("31_07"), [self] {
                    if (self)
                        self->alertClosed();
                });
                return;
            }
            qInfo("Backup folder: the restore failed (%s)", qPrintable(report.detail));
            if (report.failure == BackupReport::Failure::WrongPassword) {
                if (!ownPasswordTried) {
                    askFilePassword(fileName);
                    return;
                }
                errorMessage(text("bk_file_password_wrong"));
                return;
            }
            errorMessage(RestoreMessages::text(false, report));
        },
        filePassword);
}

void iTunesBackupDlg::askFilePassword(const QString& fileName)
{
    AlertQuestion q;
    q.title = text("bk_password");
    q.message = text("bk_file_password_message").arg(fileName);
    q.textFields = {text("bk_password_field")};
    q.secureText = true;
    q.buttons = {text("bk_password_cancel"), text("bk_file_password_restore")};
    q.cancelIndex = 0;
    QPointer<iTunesBackupDlg> self(this);
    // The password goes to this one restore and nowhere else.
    showAlert(this, q, [self, fileName](int index, const QStringList& texts) {
        if (!self)
            return;
        // An empty password counts as cancelling: restoreBackup would take it for no password
        // tried and, if refused, ask again.
        if (index != 1 || texts.value(0).isEmpty()) {
            self->alertClosed();
            return;
        }
        self->restoreBackup(fileName, texts.value(0).toLatin1());
    });
}

void iTunesBackupDlg::errorMessage(const QString& message)
{
    QPointer<iTunesBackupDlg> self(this);
    showMessage(this, {}, message, text("31_07"), [self] {
        if (self)
            self->alertClosed();
    });
}

void iTunesBackupDlg::alertClosed()
{
    progressView_->show(false);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_RELOAD_EVENT"));
    refreshFileList();
}

void iTunesBackupDlg::showPasswordRow(bool ownPassword)
{
    const BackupPasswordSetting::Look look = BackupPasswordSetting::look(ownPassword);
    TableRow row;
    row.style = TableRow::Style::Subtitle;
    row.title = look.title;
    row.detail = look.detail;
    row.detailLines = 2;
    row.height = 64;
    row.accessory = TableRow::Accessory::Disclosure;
    TableSection section;
    section.rows << row;
    passwordTable_->setSections({section});
    // Once build() has measured both looks, the height stays the larger one: with looks of 80 and
    // 96 the table is 96 in either, and the labels placed below it keep their distance.
    passwordTable_->resize(kHeaderWidth, std::max(passwordHeight_, passwordTable_->contentHeight()));
}

void iTunesBackupDlg::askPassword()
{
    if (job_)
        return;
    AlertQuestion q;
    q.title = text("bk_password");
    q.message = text("bk_password_message");
    // Typed masked, so typed twice: a typo would lock every new backup.
    q.textFields = {text("bk_password_field"), text("bk_password_confirm_field")};
    q.secureText = true;
    q.buttons = {text("bk_password_cancel"), text("bk_password_save")};
    q.cancelIndex = 0;
    QPointer<iTunesBackupDlg> self(this);
    showAlert(this, q, [self](int index, const QStringList& texts) {
        if (!self || index != 1)
            return;
        const QString typed = texts.value(0);
        const BackupPasswordSetting::Check check = BackupPasswordSetting::check(typed, texts.value(1));
        // Only Standard and Own may be saved; every other result is a refusal, told in its own
        // words, and the user has to tap the row again.
        if (check != BackupPasswordSetting::Check::Standard && check != BackupPasswordSetting::Check::Own) {
            showMessage(self, {}, BackupPasswordSetting::refusal(check), text("31_07"));
            return;
        }
        BackupPasswordSetting::save(self, typed, [self, check](bool saved) {
            if (!self)
                return;
            if (!saved) {
                qInfo("Backup folder: the backup password was not saved");
                showMessage(self, {}, text("bk_password_not_saved"), text("31_07"));
                return;
            }
            self->passwordSavedOnce_ = true;
            self->showPasswordRow(check == BackupPasswordSetting::Check::Own);
            emit self->passwordSaved();
        });
    });
}

void iTunesBackupDlg::deleteRow(int row)
{
    if (row < 0 || row >= entries_.size() || job_)
        return;
    // The file is remembered by name, not by row: the list may be read again while the sheet is
    // open. A file asked about in row 2 that has moved to row 3 is still the one deleted, and one
    // no longer listed is left alone.
    const QString fileName = entries_[row].fileName;
    AlertQuestion q;
    q.style = AlertQuestion::Style::ActionSheet;
    q.title = text("39_41").replace(QStringLiteral("%@"), fileName);
    q.buttons = {text("31_05"), text("31_06")};
    q.destructiveIndex = 0;
    q.cancelIndex = 1;
    QPointer<iTunesBackupDlg> self(this);
    showAlert(this, q, [self, fileName](int index, const QStringList&) {
        if (!self || index != 0)
            return;
        for (int r = 0; r < self->entries_.size(); ++r) {
            if (self->entries_[r].fileName != fileName)
                continue;
            // A file already gone is no failure: the row goes all the same.
            const QString path = QDir(BackupPaths::documents()).filePath(fileName);
            // A folder needs the recursive removal, as QFile::remove deletes files only.
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
            // Entry and row go together, which keeps the indexes of the rows below right; the loop
            // must stop here, as the list has changed under it.
            self->entries_.removeAt(r);
            self->table_->removeRow(TableIndex{0, r});
            break;
        }
        // Losing the last row changes more than the height: refreshFileList ends editing, hides
        // the table and shows the notice.
        if (self->entries_.isEmpty())
            self->refreshFileList();
        else
            self->layoutContent();
    });
}
