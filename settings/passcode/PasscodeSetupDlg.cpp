/*
 * Shows the passcode settings and carries out changes to the passcode, the two lock switches, the
 * recovery address and the mail account. The header button and the first row open a PasscodeView,
 * whose result comes back through Response_PasscodeView. A switch, like a new or removed passcode,
 * changes gSettings first and then goes through keepLocks, which has the values written in the
 * background and reports a refused write. psasscodeStatus_ decides the header texts and which rows
 * react. Callbacks that may come after the screen is closed hold a QPointer to it.
 */
#include "settings/passcode/PasscodeSetupDlg.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "settings/passcode/LockKeys.h"
#include "settings/passcode/PasscodeLook.h"
#include "settings/passcode/RecoveryAddress.h"
#include "settings/mailserver/MailServerDlg.h"
#include "settings/mailserver/MailServerSettings.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/GroupedTable.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

namespace {

constexpr int kHeaderHeight = 220;

// The header button: its picture stretched with caps of 15 on every side.
QPixmap longButtonArt(const QSize& size)
{
    // The picture is cut into nine parts: the corners keep their size, the edges stretch one way
    // and the middle stretches both ways.
    const QImage art = ImageCatalog::image(QStringLiteral("btn_long.png"));
    QPixmap out(size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    const int c = 15;
    const int w = art.width(), h = art.height();
    const int W = size.width(), H = size.height();
    const int xs[4] = {0, c, w - c, w}, ys[4] = {0, c, h - c, h};
    // For the 100 x 34 button Xs is 0, 15, 85, 100 and Ys is 0, 15, 19, 34, so the middle part
    // becomes 70 x 4.
    const int Xs[4] = {0, c, W - c, W}, Ys[4] = {0, c, H - c, H};
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) {
            p.drawImage(QRect(Xs[col], Ys[r], Xs[col + 1] - Xs[col], Ys[r + 1] - Ys[r]), art,
                        QRect(xs[col], ys[r], xs[col + 1] - xs[col], ys[r + 1] - ys[r]));
        }
    }
    return out;
}

void setTextColor(QWidget* w, const QColor& color)
{
    QPalette pal = w->palette();
    // Labels draw their text with WindowText and buttons with ButtonText; setting both lets the
    // helper serve either.
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::ButtonText, color);
    w->setPalette(pal);
}

} // namespace

PasscodeSetupDlg::PasscodeSetupDlg(QWidget* parent) : NavScreen(parent)
{
    setTitle(LocalizedString(QStringLiteral("07_03")));
    setContentSize(QSize(540, 620));
    setRightItem(BarItem::done([this] {
        if (navController())
            navController()->pop(gSettings.animateTransitions);
    }));
    // An address the settings file refused was undone: the row shows what is stored.
    NotificationCenter::defaultCenter().addObserver(
        this, QString::fromLatin1(RecoveryAddress::kNotKeptNotice), [this](const Notification&) {
            sendPasscode_ = RecoveryAddress::isRegistered();
            reloadTable();
        });
    myHeaderView_ = new QWidget(this);
    table_ = new GroupedTable(this);
    // The header is the top of the same page: opaque, in the table's colour,
    // or the screen behind the sheet shows through its texts.
    QPalette headerPalette = myHeaderView_->palette();
    headerPalette.setColor(QPalette::Window, table_->backgroundColor());
    myHeaderView_->setPalette(headerPalette);
    myHeaderView_->setAutoFillBackground(true);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The header widgets must exist before changePasscodeStatus, which sets the texts of mainBtn_
    // and mainLabel_.
    buildHeader();
    connect(table_, &GroupedTable::rowTapped, this, &PasscodeSetupDlg::rowTapped);
    connect(table_, &GroupedTable::switchToggled, this, &PasscodeSetupDlg::switchToggled);
    // A stored passcode counts as set only when it has exactly four characters.
    changePasscodeStatus(gSettings.OPT_PASSCODELOCK.size() == 4);
    viewWillAppear();
    connect(this, &NavScreen::shownAgain, this, &PasscodeSetupDlg::viewWillAppear);
}

void PasscodeSetupDlg::buildHeader()
{
    auto* icon = new QLabel(myHeaderView_);
    icon->setGeometry(60, 42, 60, 60);
    icon->setPixmap(QPixmap::fromImage(ImageCatalog::image(QStringLiteral("icon_setting_passcode.png"))).scaled(60, 60));
    auto* explain = new QLabel(LocalizedString(QStringLiteral("10_02")), myHeaderView_);
    explain->setGeometry(140, 28, 350, 90);
    explain->setFont(FunctionAppearance::defaultFontWithSize(16));
    explain->setWordWrap(true);
    setTextColor(explain, Qt::black);
    auto* bg = new QLabel(myHeaderView_);
    bg->setGeometry(30, 140, 480, 64);
    bg->setPixmap(QPixmap::fromImage(ImageCatalog::image(QStringLiteral("setting_bg.png"))).scaled(480, 64));
    mainLabel_ = new QLabel(myHeaderView_);
    mainLabel_->setGeometry(46, 150, 300, 40);
    mainLabel_->setFont(FunctionAppearance::defaultBoldFontWithSize(20));
    mainBtn_ = new QPushButton(myHeaderView_);
    mainBtn_->setGeometry(394, 154, 100, 34);
    mainBtn_->setFont(FunctionAppearance::defaultBoldFontWithSize(16));
    mainBtn_->setFlat(true);
    // With no border the button draws just its text; the stretched picture comes from the art
    // label behind it.
    mainBtn_->setStyleSheet(QStringLiteral("QPushButton { padding: 0 6px; color: black; border: none; }"));
    mainBtn_->setIcon(QIcon());
    auto* art = new QLabel(myHeaderView_);
    art->setGeometry(mainBtn_->geometry());
    art->setPixmap(longButtonArt(mainBtn_->size()));
    art->lower();
    // lower() puts a widget beneath its siblings, so lowering bg last places it under art, and
    // both stay under the button and mainLabel_.
    bg->lower();
    connect(mainBtn_, &QPushButton::clicked, this, &PasscodeSetupDlg::turnPasscode);
}

void PasscodeSetupDlg::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    myHeaderView_->setGeometry(0, 0, width(), kHeaderHeight);
    // At a height of 620 the table gets 400; the max keeps a height under 220 from giving a
    // negative one.
    table_->setGeometry(0, kHeaderHeight, width(), std::max(0, height() - kHeaderHeight));
    if (passcodeView_)
        passcodeView_->rotateScreen(false);
}

void PasscodeSetupDlg::showEvent(QShowEvent* event)
{
    NavScreen::showEvent(event);
    viewWillAppear();
}

// May run several times in a row, from the constructor, showEvent and shownAgain; a repeat just
// reads the state and rebuilds the rows again.
void PasscodeSetupDlg::viewWillAppear()
{
    sendPasscode_ = RecoveryAddress::isRegistered();
    reloadTable();
    // Whether mail can go out: read off the UI thread, the mail row follows.
    QPointer<PasscodeSetupDlg> self(this);
    // The rows are shown at once and rebuilt when the answer comes; self is null if the screen was
    // destroyed meanwhile.
    MailServer::read(this, [self](const MailServer::Settings& s) {
        if (!self)
            return;
        self->mailKnown_ = true;
        self->mailSetUp_ = s.setUp;
        self->mailHost_ = s.host;
        self->reloadTable();
    });
}

void PasscodeSetupDlg::changePasscodeStatus(bool on)
{
    // Set before reloadTable, which takes the row colours and selectability from it.
    psasscodeStatus_ = on;
    mainBtn_->setText(LocalizedString(on ? QStringLiteral("10_04") : QStringLiteral("10_03")));
    mainLabel_->setText(LocalizedString(on ? QStringLiteral("10_05") : QStringLiteral("10_06")));
    setTextColor(mainLabel_, on ? PasscodeLook::darkText() : PasscodeLook::lightGrey());
    reloadTable();
}

void PasscodeSetupDlg::reloadTable()
{
    const bool on = psasscodeStatus_;
    const QColor titleColor = on ? PasscodeLook::darkText() : PasscodeLook::lightGrey();
    // The base for every row: greyed and not selectable while no passcode is set.
    auto row = [&](const QString& key, TableRow::Accessory accessory) {
        TableRow r;
        r.title = LocalizedString(key);
        r.titleFont = FunctionAppearance::defaultBoldFontWithSize(15);
        r.detailFont = FunctionAppearance::defaultFontWithSize(15);
        r.titleColor = titleColor;
        r.accessory = accessory;
        r.selectable = on;
        return r;
    };
    TableSection change;
    change.rows = {row(QStringLiteral("10_07"), TableRow::Accessory::Disclosure)};
    TableSection locks;
    locks.header = LocalizedString(QStringLiteral("10_08"));
    TableRow startup = row(QStringLiteral("10_09"), TableRow::Accessory::Switch);
    startup.switchOn = gSettings.OPT_LOCKSTARTUP;
    startup.selectable = false;
    TableRow transfer = row(QStringLiteral("10_10"), TableRow::Accessory::Switch);
    transfer.switchOn = gSettings.OPT_LOCKTRANSFER;
    transfer.selectable = false;
    locks.rows = {startup, transfer};
    TableSection address;
    address.header = LocalizedString(QStringLiteral("10_11"));
    address.footer = LocalizedString(QStringLiteral("11_01"));
    TableRow addressRow = row(QStringLiteral("111_01"), TableRow::Accessory::Disclosure);
    const QString registered = RecoveryAddress::registered();
    addressRow.detail = registered.isEmpty() ? LocalizedString(QStringLiteral("10_13")) : registered;
    // The account the passcode is mailed through; open whether or not a passcode is set.
    TableRow mailRow = row(QStringLiteral("mail_setup_row"), TableRow::Accessory::Disclosure);
    // Overrides what row() chose for the case without a passcode.
    mailRow.titleColor = PasscodeLook::darkText();
    mailRow.selectable = true;
    if (mailKnown_) {
        mailRow.detail = mailSetUp_ ? mailHost_ : LocalizedString(QStringLiteral("mail_setup_not_set_up"));
        if (!mailSetUp_) {
            mailRow.detailColor = PasscodeLook::red();
            // Without a mail account the usual footer gives way to this notice.
            address.footer = MailServer::notSetUpText();
        }
    }
    // mailRow() names the second row of section 2, so a change of order here must be made there
    // and in rowTapped too.
    address.rows = {addressRow, mailRow};
    table_->setSections({change, locks, address});
}

TableIndex PasscodeSetupDlg::mailRow() { return {2, 1}; }

void PasscodeSetupDlg::rowTapped(const TableIndex& index)
{
    // Tested before the passcode guard, because this row works without a passcode.
    if (index == mailRow()) {
        openMailServer();
        return;
    }
    if (!psasscodeStatus_)
        return;
    if (index.section == 0)
        changePasscode();
    else if (index.section == 2 && index.row == 0)
        askAddress();
}

void PasscodeSetupDlg::switchToggled(const TableIndex& index, bool on)
{
    if (!psasscodeStatus_) {
        reloadTable();   // disabled while no passcode is set: put the switch back
        return;
    }
    if (index.section != 1)
        return;
    // Section 1 holds startup as row 0 and transfer as row 1, in the order reloadTable adds them.
    if (index.row == 0)
        switchStartup(on);
    else
        switchTransfer(on);
}

void PasscodeSetupDlg::switchStartup(bool on)
{
    // gSettings must change before keepLocks, because LockKeys::keep takes the values from there.
    gSettings.OPT_LOCKSTARTUP = on;
    keepLocks(on ? "passcode_start_on_not_kept" : "passcode_start_off_not_kept");
}

void PasscodeSetupDlg::switchTransfer(bool on)
{
    gSettings.OPT_LOCKTRANSFER = on;
    keepLocks(on ? "passcode_transfer_on_not_kept" : "passcode_transfer_off_not_kept");
}

void PasscodeSetupDlg::keepLocks(const char* notKeptKey)
{
    // Looked up now and copied into the callback, so the message does not need the screen later.
    const QString notKept = LocalizedString(QString::fromLatin1(notKeptKey));
    QPointer<PasscodeSetupDlg> self(this);
    // A refused lock leaves memory even when the screen was closed before the outcome came.
    LockKeys::keep([self, notKept](bool kept) {
        if (kept)
            return;
        // LockKeys has already put gSettings back to what the file holds, so the header and the
        // switches follow the restored values.
        if (self)
            self->changePasscodeStatus(gSettings.passcodeLockOn());
        // With the screen gone the message goes over the active window.
        QWidget* over = self ? static_cast<QWidget*>(self) : QApplication::activeWindow();
        showMessage(over, {}, notKept, LocalizedString(QStringLiteral("sh_ok")));
    });
}

void PasscodeSetupDlg::askAddress()
{
    QPointer<PasscodeSetupDlg> self(this);
    RecoveryAddress::ask(this, {[self](const QString&) {
                                    if (!self)
                                        return;
                                    self->sendPasscode_ = true;
                                    self->reloadTable();
                                },
                                {}});
}

void PasscodeSetupDlg::openMailServer()
{
    if (navController())
        navController()->push(new MailServerDlg, gSettings.animateTransitions);
}

void PasscodeSetupDlg::turnPasscode()
{
    // With a passcode set, a right check turns it off; without one, the keypad creates it.
    openKeypad(psasscodeStatus_ ? PasscodeMachine::Check : PasscodeMachine::Create);
}

void PasscodeSetupDlg::changePasscode() { openKeypad(PasscodeMachine::Change); }

void PasscodeSetupDlg::openKeypad(int mode)
{
    // One keypad at a time: a second request while it is open is ignored.
    if (passcodeView_)
        return;
    auto* view = new PasscodeView(mode, true, 0, 2, true, this);
    // The delegate is set before the keypad is shown, so that it is in place for the first answer.
    view->setDelegate(this);
    passcodeView_ = view;
    view->showPasscode();
    table_->verticalScrollBar()->setValue(0);
}

void PasscodeSetupDlg::Response_PasscodeView(int result, int, const QString& passcode)
{
    // Each lock change is written at once: a crash or a later refused write
    // must not bring back what the screen shows as gone, or drop what it shows as on.
    switch (result) {
    // Right ends a Check keypad, which this screen opens to turn the passcode off; a finished
    // change answers Changed.
    case PasscodeMachine::Right:
        // The startup lock goes off with the passcode; the transfer flag keeps its value.
        gSettings.OPT_LOCKSTARTUP = false;
        gSettings.OPT_PASSCODELOCK = QString(QLatin1String(""));
        changePasscodeStatus(false);
        keepLocks("passcode_off_not_kept");
        break;
    case PasscodeMachine::Created:
    case PasscodeMachine::Changed:
        gSettings.OPT_PASSCODELOCK = passcode;
        // Creating a passcode switches the transfer lock on; changing one leaves both switches as
        // they were.
        if (result == PasscodeMachine::Created)
            gSettings.OPT_LOCKTRANSFER = true;
        // The screen changes before the write ends; if the write is refused, keepLocks sets the
        // status again from the restored settings.
        changePasscodeStatus(true);
        keepLocks(result == PasscodeMachine::Created ? "passcode_on_not_kept" : "passcode_change_not_kept");
        break;
    case PasscodeMachine::AddressRegistered:
        sendPasscode_ = true;
        reloadTable();
        return;   // the keypad still closes with its own answer
    // Cancelled ends up here: no setting changes and the keypad just goes.
    default:
        break;
    }
    if (passcodeView_) {
        passcodeView_->hide();
        // deleteLater waits for the event loop, so the keypad is not destroyed while its own
        // answer is still being delivered; the null pointer then lets openKeypad open a new one.
        passcodeView_->deleteLater();
        passcodeView_ = nullptr;
    }
}
