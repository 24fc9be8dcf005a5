/*
 * Shows the mail account as a table, edits one value at a time and sends a test mail. Nothing can
 * be edited until the first read has filled settings_. After that a tap leads to a question, then
 * saveValue, whose background save returns the settings as stored, and these replace settings_ and
 * redraw the rows. The test takes its own path: an address question, sendTest, and testEnded for
 * success and failure alike. Delayed callbacks check a QPointer, as the page may be closed while
 * they are under way.
 */
#include "settings/mailserver/MailServerDlg.h"

#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpClient.h"
#include "platform/popover/NavController.h"
#include "platform/secrets/SecretStore.h"
#include "platform/ui/Alerts.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/ProgressView.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <QPointer>

#include <iterator>

using MailServer::Field;

namespace {

QString t(const char* key) { return LocalizedString(QString::fromLatin1(key)); }

// The order here is the row order of section 0. rowOf, reload and rowTapped all index this array,
// so a new field placed here gets its row, its position and its tap together; Security, for
// instance, is row 2.
constexpr Field kFields[] = {Field::Host, Field::Ports, Field::Security, Field::User, Field::Password, Field::Sender};

} // namespace

MailServerDlg::MailServerDlg(QWidget* parent) : NavScreen(parent)
{
    setTitle(t("mail_server"));
    setContentSize(QSize(540, 620));
    table_ = new GroupedTable(this);
    connect(table_, &GroupedTable::rowTapped, this, &MailServerDlg::rowTapped);
    // The first build shows titles with empty details; the read below fills them in when it
    // answers.
    reload();
    QPointer<MailServerDlg> self(this);
    MailServer::read(this, [self](const MailServer::Settings& s) {
        if (!self)
            return;
        self->settings_ = s;
        self->read_ = true;
        self->reload();
    });
}

// Stops a test mail that is still going out when the page closes.
MailServerDlg::~MailServerDlg()
{
    if (mail_)
        mail_->cancel();
}

TableIndex MailServerDlg::rowOf(Field field)
{
    for (int i = 0; i < int(std::size(kFields)); ++i)
        if (kFields[i] == field)
            return {0, i};
    return {};
}

TableIndex MailServerDlg::testRow() { return {1, 0}; }

bool MailServerDlg::isSendingTest() const { return mail_ && mail_->isSending(); }

void MailServerDlg::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    table_->setGeometry(rect());
    // The progress view covers the page and is no part of a layout, so it has to be resized by
    // hand with the table.
    if (progress_)
        progress_->setGeometry(rect());
}

void MailServerDlg::reload()
{
    TableSection account;
    account.header = t("mail_account");
    QString footer = t("mail_footer");
    // Whether the password outlasts a restart is known only after the read, so the second footer
    // line waits for it.
    if (read_)
        footer += QLatin1Char('\n') + t(settings_.passwordKept ? "mail_keychain" : "mail_no_keychain");
    account.footer = footer;
    for (Field f : kFields) {
        TableRow r;
        r.title = MailServer::title(f);
        r.detail = read_ ? MailServer::shown(settings_, f) : QString();
        r.accessory = TableRow::Accessory::Disclosure;
        r.selectable = read_;
        account.rows << r;
    }
    TableSection test;
    test.footer = read_ && !settings_.setUp ? t("mail_incomplete") : QString();
    TableRow send;
    send.title = t("mail_test");
    send.titleAlignment = Qt::AlignHCenter;
    // The test needs a finished read, a complete account and no test already running. When one of
    // these fails, the row is greyed as well as unselectable.
    send.selectable = read_ && settings_.setUp && !isSendingTest();
    if (!send.selectable)
        send.titleColor = QColor(160, 160, 160);
    test.rows << send;
    table_->setSections({account, test});
}

void MailServerDlg::rowTapped(const TableIndex& index)
{
    // Until the read is done settings_ holds defaults, and a question would offer those as if they
    // were the user's values.
    if (!read_)
        return;
    if (index == testRow()) {
        askTestAddress();
        return;
    }
    if (index.section != 0 || index.row < 0 || index.row >= int(std::size(kFields)))
        return;
    const Field f = kFields[index.row];
    if (f == Field::Security)
        askSecurity();
    else
        askValue(f);
}

// Asks for one value as text, starting from the stored one. The password is the exception: it
// falls to the default case and its field starts empty, since the page knows only whether one is
// set.
void MailServerDlg::askValue(Field field)
{
    AlertQuestion q;
    q.title = MailServer::title(field);
    q.textFields = {field == Field::Ports ? t("mail_port_standard") : QString()};
    q.secureText = field == Field::Password;
    switch (field) {
    case Field::Host: q.fieldTexts = {settings_.host}; break;
    case Field::Ports: q.fieldTexts = {settings_.ports}; break;
    case Field::User: q.fieldTexts = {settings_.user}; break;
    case Field::Sender: q.fieldTexts = {settings_.sender}; break;
    default: break;
    }
    if (field == Field::Password)
        q.message = t("mail_password_message");
    q.buttons = {t("31_06"), t("mail_save")};
    q.cancelIndex = 0;
    QPointer<MailServerDlg> self(this);
    showAlert(this, q, [self, field](int index, const QStringList& texts) {
        // Button 1 is Save; 0 is Cancel and changes nothing.
        if (!self || index != 1)
            return;
        const QString typed = texts.value(0);
        // Checked here so that a bad value gets its reason at once, without a trip to the
        // background. Nothing is stored then, and settingSaved(false) still tells listeners that
        // the attempt ended.
        const QString refusal = MailServer::refusal(field, typed);
        if (!refusal.isEmpty()) {
            showMessage(self, {}, refusal, t("31_07"));
            emit self->settingSaved(false);
            return;
        }
        self->saveValue(field, typed);
    });
}

void MailServerDlg::askSecurity()
{
    AlertQuestion q;
    q.style = AlertQuestion::Style::ActionSheet;
    q.title = t("mail_security");
    const MailServer::Security choices[] = {MailServer::Security::Automatic, MailServer::Security::StartTls,
                                            MailServer::Security::Tls};
    for (MailServer::Security s : choices)
        q.buttons << MailServer::securityName(s);
    q.buttons << t("31_06");
    // The three choices are buttons 0 to 2, which puts Cancel at 3. A further choice would move
    // this number and the range check in the callback.
    q.cancelIndex = 3;
    const QRect row = table_->rowRect(rowOf(Field::Security));
    // The row's rectangle is moved from the table's viewport to window coordinates, so the sheet
    // points at the row even when the table is scrolled.
    q.anchor = QRect(table_->viewport()->mapTo(window(), row.topLeft()), row.size());
    QPointer<MailServerDlg> self(this);
    // choices is captured by value because this function may have returned before the answer
    // comes. Button 1, for example, gives StartTls, saved as "starttls".
    showAlert(this, q, [self, choices](int index, const QStringList&) {
        if (!self || index < 0 || index > 2)
            return;
        self->saveValue(Field::Security, MailServer::stored(choices[index]));
    });
}

void MailServerDlg::saveValue(Field field, const QString& typed)
{
    QPointer<MailServerDlg> self(this);
    MailServer::save(this, field, typed, [self](bool saved, const MailServer::Settings& now) {
        if (!self)
            return;
        // Taken over even when the save failed, so the rows show what is really stored and not
        // what was typed.
        self->settings_ = now;
        self->reload();
        if (!saved) {
            qInfo("Mail server: a setting was not saved");
            showMessage(self, {}, t("mail_not_saved"), t("31_07"));
        }
        emit self->settingSaved(saved);
    });
}

void MailServerDlg::askTestAddress()
{
    if (isSendingTest())
        return;
    AlertQuestion q;
    q.title = t("mail_test_to");
    q.textFields = {QString()};
    // The suggested address is the stored EMAILADDRESS; without one, the sender if it is a usable
    // address, and otherwise the user name. It is only a suggestion and is checked after the user
    // confirms.
    QString address = UserDefaults::standard().stringForKey(QStringLiteral("EMAILADDRESS"));
    if (address.isEmpty())
        address = MailFormat::isEnvelopeAddress(settings_.sender) ? settings_.sender : settings_.user;
    q.fieldTexts = {address};
    q.buttons = {t("31_06"), t("mail_send")};
    q.cancelIndex = 0;
    QPointer<MailServerDlg> self(this);
    showAlert(this, q, [self](int index, const QStringList& texts) {
        if (!self || index != 1)
            return;
        const QString to = texts.value(0).trimmed();
        if (!MailFormat::isEnvelopeAddress(to)) {
            showMessage(self, {}, t("mail_sender_invalid"), t("31_07"));
            return;
        }
        self->sendTest(to);
    });
}

// Starts the test for an address already checked by askTestAddress. Without a network it ends
// through testEnded at once, before a client or progress view is made.
void MailServerDlg::sendTest(const QString& address)
{
    if (!NetworkReachable::isNetworkReachable()) {
        testEnded(false, t("mail_no_network"));
        return;
    }
    testAddress_ = address;
    // The client is made once and kept, so finished is connected a single time and one mail gives
    // one testEnded.
    if (!mail_) {
        mail_ = new SmtpClient(this);
        connect(mail_, &SmtpClient::finished, this, &MailServerDlg::testEnded);
    }
    MailMessage message;
    message.to = address;
    message.subject = t("mail_test_subject");
    message.body = t("mail_test_body");
    // The password is read from the keychain's memory: wait until it answered.
    QPointer<MailServerDlg> self(this);
    // The message is copied into the callback, while the account is read when the callback runs,
    // by which time the password is available.
    SecretStore::shared()->whenLoaded(this, [self, message] {
        if (self && self->mail_)
            self->mail_->send(message, SmtpAccount::fromSettings());
    });
    if (!progress_)
        progress_ = new ProgressView(rect(), 0.86, this);
    progress_->showProgressInd(true);
    progress_->setInfo(t("mail_test_sending").replace(QStringLiteral("%@"), address));
    progress_->show(true);
    progress_->raise();
    reload();
}

void MailServerDlg::testEnded(bool ok, const QString& error)
{
    // Null when the test failed for lack of a network before a progress view was ever made.
    if (progress_)
        progress_->show(false);
    reload();
    if (ok)
        showMessage(this, t("mail_test_sent_title"), t("mail_test_sent").replace(QStringLiteral("%@"), testAddress_),
                    t("31_05"));
    else
        showMessage(this, t("mail_test_failed"), error, t("31_05"));
    emit testFinished(ok);
}
