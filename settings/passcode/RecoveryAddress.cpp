#include "settings/passcode/RecoveryAddress.h"

#include "platform/core/Background.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/ui/Alerts.h"
#include "settings/mailserver/MailServerSettings.h"

#include <QApplication>
#include <QPointer>
#include <QRegularExpression>

namespace {

const QString kAddressKey = QStringLiteral("EMAILADDRESS");
const QString kFirstKey = QStringLiteral("EMAILFIRST");

// Writes the registration (the address, and "EMAILFIRST" when the hub set
// it) now, off the UI thread. A write the settings file refused puts both
// back to what the file holds, so that neither a later write nor the next
// start holds an address the user was told is gone, and says so.
void keep(QWidget* over)
{
    QPointer<QWidget> guard(over);
    // Answered on the application: a refused address leaves memory even when
    // the pop-ups' owner closed before the outcome came.
    Background::run<bool>(
        QCoreApplication::instance(), [] { return UserDefaults::standard().synchronize(); },
        [guard](bool kept) {
            if (kept)
                return;
            UserDefaults::standard().revertToFile({kAddressKey, kFirstKey});
            const QString now = RecoveryAddress::registered();
            const QString told = now.isEmpty()
                ? LocalizedString(QStringLiteral("address_not_kept"))
                : LocalizedString(QStringLiteral("address_not_kept_old")).replace(QStringLiteral("%@"), now);
            NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(RecoveryAddress::kNotKeptNotice));
            QWidget* w = guard && guard->isVisible() ? guard.data() : QApplication::activeWindow();
            showMessage(w, {}, told, LocalizedString(QStringLiteral("sh_ok")));
        });
}

void showInput(QWidget* over, bool again, const QString& previous, RecoveryAddress::Handlers h);

void showWarning(QWidget* over, const QString& typed, RecoveryAddress::Handlers h)
{
    AlertQuestion question;
    question.title = LocalizedString(QStringLiteral("109_02"));
    question.buttons = {LocalizedString(QStringLiteral("109_13")), LocalizedString(QStringLiteral("109_08"))};
    question.cancelIndex = 0;
    QPointer<QWidget> guard(over);
    showAlert(over, question, [guard, typed, h](int index, const QStringList&) {
        if (!guard)
            return;
        if (index == 1)
            showInput(guard, false, typed, h);
        else if (h.declined)
            h.declined();
    });
}

void showReconfirm(QWidget* over, const QString& typed, RecoveryAddress::Handlers h)
{
    AlertQuestion question;
    question.title = LocalizedString(QStringLiteral("109_14")).replace(QStringLiteral("%@"), typed.trimmed());
    // Registered where mail cannot go out, the address would recover nothing: said as it is registered.
    if (MailServer::lastKnownSetUp() == false)
        question.message = MailServer::notSetUpText();
    question.buttons = {LocalizedString(QStringLiteral("31_05")), LocalizedString(QStringLiteral("109_08"))};
    question.cancelIndex = 0;
    QPointer<QWidget> guard(over);
    showAlert(over, question, [guard, typed, h](int index, const QStringList&) {
        if (!guard)
            return;
        if (index == 1) {
            showInput(guard, false, typed, h);
            return;
        }
        const QString address = typed.trimmed();
        UserDefaults::standard().setString(kAddressKey, address);
        if (h.stored)
            h.stored(address);
        keep(guard);
    });
}

void showInput(QWidget* over, bool again, const QString& previous, RecoveryAddress::Handlers h)
{
    AlertQuestion question;
    question.title = LocalizedString(again ? QStringLiteral("109_04") : QStringLiteral("109_03"));
    // An address is of no use until mail can go out: say so where it is asked.
    if (MailServer::lastKnownSetUp() == false)
        question.message = MailServer::notSetUpText();
    question.buttons = {LocalizedString(QStringLiteral("31_06")), LocalizedString(QStringLiteral("31_05"))};
    question.cancelIndex = 0;
    question.textFields = {QString()};
    const QString current = RecoveryAddress::registered();
    question.fieldTexts = {current.isEmpty() ? previous : current};
    // Whether mail can go out is read afresh while the address is typed, for the reconfirm pop-up.
    MailServer::read(over, [](const MailServer::Settings&) {});
    QPointer<QWidget> guard(over);
    showAlert(over, question, [guard, h](int index, const QStringList& texts) {
        if (!guard)
            return;
        const QString typed = texts.value(0);
        if (index == 1) {
            if (!RecoveryAddress::isValid(typed)) {
                showInput(guard, true, typed, h);
                return;
            }
            if (typed.trimmed().compare(RecoveryAddress::registered(), Qt::CaseInsensitive) == 0)
                return;   // the same address: nothing to change
            showReconfirm(guard, typed, h);
            return;
        }
        if (!RecoveryAddress::isRegistered())
            showWarning(guard, typed, h);
    });
}

} // namespace

namespace RecoveryAddress {

bool isValid(const QString& text)
{
    // The local part as mail allows it unquoted (dot-separated runs of
    // letters, digits and !#$%&'*+/=?^_`{|}~-), then a host of dotted labels
    // ending in letters. No white space, comma, angle bracket or second "@"
    // can match, so nothing but the address reaches a header.
    static const QRegularExpression pattern(QStringLiteral(
        "\\A[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?\\.)+[A-Za-z]+\\z"));
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && pattern.match(trimmed).hasMatch();
}

QString registered() { return UserDefaults::standard().stringForKey(kAddressKey); }

bool isRegistered() { return !registered().isEmpty(); }

void ask(QWidget* over, Handlers handlers) { showInput(over, false, QString(), std::move(handlers)); }

void askBeforePasscodeSettings(QWidget* over, std::function<void()> openSettings)
{
    if (isRegistered() || UserDefaults::standard().boolForKey(kFirstKey)) {
        openSettings();
        return;
    }
    AlertQuestion question;
    question.title = LocalizedString(QStringLiteral("109_15"));
    question.buttons = {LocalizedString(QStringLiteral("31_06")), LocalizedString(QStringLiteral("31_05"))};
    question.cancelIndex = 0;
    QPointer<QWidget> guard(over);
    showAlert(over, question, [guard, openSettings](int index, const QStringList&) {
        if (!guard)
            return;
        if (index != 1) {
            openSettings();
            return;
        }
        Handlers h;
        h.stored = [openSettings](const QString&) {
            UserDefaults::standard().setBool(kFirstKey, true);   // written with the address
            openSettings();
        };
        h.declined = openSettings;
        ask(guard, h);
    });
}

} // namespace RecoveryAddress
