#include "settings/passcode/RecoveryAddress.h"

#include "platform/core/Strings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/ui/Alerts.h"
#include "settings/mailserver/MailServerSettings.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

const QString kAddressKey = QStringLiteral("EMAILADDRESS");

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
        RecoveryAddress::store(address);
        if (h.stored)
            h.stored(address);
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
    static const QRegularExpression pattern(
        QStringLiteral("\\A(\\w+\\.)*\\w+@(\\w+\\.)+[A-Za-z]+\\z"), QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && pattern.match(trimmed).hasMatch();
}

QString registered() { return UserDefaults::standard().stringForKey(kAddressKey); }

bool isRegistered() { return !registered().isEmpty(); }

void store(const QString& address)
{
    auto& defaults = UserDefaults::standard();
    defaults.setString(kAddressKey, address.trimmed());
    defaults.synchronize();
}

void ask(QWidget* over, Handlers handlers) { showInput(over, false, QString(), std::move(handlers)); }

void askBeforePasscodeSettings(QWidget* over, std::function<void()> openSettings)
{
    const QString firstKey = QStringLiteral("EMAILFIRST");
    if (isRegistered() || UserDefaults::standard().boolForKey(firstKey)) {
        openSettings();
        return;
    }
    AlertQuestion question;
    question.title = LocalizedString(QStringLiteral("109_15"));
    question.buttons = {LocalizedString(QStringLiteral("31_06")), LocalizedString(QStringLiteral("31_05"))};
    question.cancelIndex = 0;
    QPointer<QWidget> guard(over);
    showAlert(over, question, [guard, openSettings, firstKey](int index, const QStringList&) {
        if (!guard)
            return;
        if (index != 1) {
            openSettings();
            return;
        }
        Handlers h;
        h.stored = [openSettings, firstKey](const QString&) {
            auto& defaults = UserDefaults::standard();
            defaults.setBool(firstKey, true);
            defaults.synchronize();
            openSettings();
        };
        h.declined = openSettings;
        ask(guard, h);
    });
}

} // namespace RecoveryAddress
