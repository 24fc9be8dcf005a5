/*
 * Reads, checks and stores the outgoing mail account, which is split between the settings file and
 * the secret store that holds the password. read loads the secret first and then collects the
 * values in the background; save checks, stores and reads again in one background step, so its
 * caller gets the resulting state. Both go through readNow, which also records whether the account
 * is complete, letting lastKnownSetUp answer without any reading. The remaining functions turn
 * values into display text and stored words.
 */
#include "settings/mailserver/MailServerSettings.h"

#include "platform/core/Background.h"
#include "platform/core/Strings.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpClient.h"
#include "platform/secrets/SecretStore.h"
#include "platform/secrets/ServiceConfig.h"

#include <QObject>
#include <QPointer>

#include <atomic>

namespace MailServer {

namespace {

// Atomic because readNow writes it from a background thread while lastKnownSetUp may be called on
// another.
std::atomic<int> gSetUp{-1};   // -1 not read yet

QString t(const char* key) { return LocalizedString(QString::fromLatin1(key)); }

QString iniKey(Field field)
{
    switch (field) {
    case Field::Host: return QStringLiteral("smtp/host");
    case Field::Ports: return QStringLiteral("smtp/ports");
    case Field::Security: return QStringLiteral("smtp/security");
    case Field::User: return QStringLiteral("smtp/user");
    case Field::Sender: return QStringLiteral("smtp/sender");
    case Field::Password: return QStringLiteral("smtp/password");
    }
    return {};
}

// Accepts a comma-separated list of ports from 1 to 65535. Empty parts are skipped, so "25,,587"
// passes, as does an empty text, while "0", "70000" and "abc" are refused.
bool validPorts(const QString& typed)
{
    for (const QString& part : typed.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int port = part.trimmed().toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return false;
    }
    return true;
}

// Expects text that validPorts accepted; toInt would turn other text into 0. For example, " 587 ,
// 0465," becomes "587,465".
QString normalisedPorts(const QString& typed)
{
    QStringList parts;
    for (const QString& part : typed.split(QLatin1Char(','), Qt::SkipEmptyParts))
        parts << QString::number(part.trimmed().toInt());
    return parts.join(QLatin1Char(','));
}

// Stores one checked value; true when it was kept.
bool store(Field field, const QString& typed)
{
    if (field == Field::Password) {
        // An empty password means removal. The text is stored untrimmed, as spaces can belong to a
        // password. The settings file is cleared only after the store has succeeded, so a failed
        // write doesn't lose a password kept there.
        const bool kept = typed.isEmpty() ? SecretStore::shared()->remove(kSmtpKeychainItemName)
                                          : SecretStore::shared()->write(kSmtpKeychainItemName, typed.toUtf8());
        // One copy only: a password once written into the settings file by hand goes.
        return kept && (ServiceConfig::smtpPassword().isEmpty()
                        || ServiceConfig::setValue(iniKey(Field::Password), QString()));
    }
    QString value = typed.trimmed();
    if (field == Field::Ports)
        value = normalisedPorts(value);
    return ServiceConfig::setValue(iniKey(field), value);
}

} // namespace

// Runs on a background thread when called from read or save. The secret should be loaded by then,
// because the password is taken from the account that SmtpAccount::fromSettings puts together.
Settings readNow()
{
    Settings s;
    s.host = ServiceConfig::smtpHost();
    const QList<int> ports = ServiceConfig::smtpPorts();
    QStringList portTexts;
    for (int p : ports)
        portTexts << QString::number(p);
    s.ports = portTexts.join(QLatin1Char(','));
    // The standard list is reported as empty, which shown() displays as the standard text. The
    // comparison is on exact order: "587,465,25" stays visible as a custom list.
    if (s.ports == QLatin1String("25,465,587"))
        s.ports.clear();
    s.security = securityOf(ServiceConfig::smtpSecurity());
    s.user = ServiceConfig::smtpUser();
    s.sender = ServiceConfig::smtpSender();
    const SmtpAccount account = SmtpAccount::fromSettings();
    s.passwordSet = !account.password.isEmpty();
    s.passwordKept = SecretStore::shared()->keepsAcrossRestarts();
    s.setUp = account.isComplete();
    gSetUp = s.setUp ? 1 : 0;
    return s;
}

void read(QObject* context, std::function<void(const Settings&)> done)
{
    std::shared_ptr<SecretStore> secrets = SecretStore::shared();
    secrets->load({kSmtpKeychainItemName});
    QPointer<QObject> guard(context);
    secrets->whenLoaded(context, [guard, done = std::move(done)] {
        // The context may have been deleted while the secret was loading; then no read is started
        // and done is not called.
        if (!guard)
            return;
        Background::run<Settings>(guard, [] { return readNow(); }, [done](Settings s) {
            if (done)
                done(s);
        });
    });
}

// Gives no value until a first readNow has finished, so callers can tell "not known" from "not set
// up".
std::optional<bool> lastKnownSetUp()
{
    const int known = gSetUp;
    if (known < 0)
        return std::nullopt;
    return known == 1;
}

// An empty result means the value is accepted. Empty input passes for every field, which is how a
// value is cleared.
QString refusal(Field field, const QString& typed)
{
    const QString v = typed.trimmed();
    switch (field) {
    case Field::Host:
        if (v.contains(QLatin1Char(' ')) || v.contains(QLatin1Char('/')))
            return t("mail_host_invalid");
        return {};
    case Field::Ports: return validPorts(v) ? QString() : t("mail_port_invalid");
    case Field::Sender:
        return v.isEmpty() || MailFormat::isEnvelopeAddress(v) ? QString() : t("mail_sender_invalid");
    case Field::User:
        return v.contains(QLatin1Char('\n')) ? t("mail_user_invalid") : QString();
    case Field::Password:
        // Tests the raw text, not the trimmed one, because the password is stored untrimmed and a
        // trailing line break would otherwise slip through.
        return typed.contains(QLatin1Char('\n')) ? t("mail_password_invalid") : QString();
    case Field::Security: return {};
    }
    return {};
}

void save(QObject* context, Field field, const QString& typed, std::function<void(bool, const Settings&)> done)
{
    struct Outcome {
        bool saved = false;
        Settings now;
    };
    Background::run<Outcome>(
        context,
        [field, typed] {
            Outcome o;
            // The check is repeated here, so a caller that skipped refusal() still can't store a
            // bad value. A refused value never reaches store, and the settings are read again
            // either way.
            o.saved = refusal(field, typed).isEmpty() && store(field, typed);
            o.now = readNow();
            return o;
        },
        [done = std::move(done)](Outcome o) {
            if (done)
                done(o.saved, o.now);
        });
}

QString title(Field field)
{
    switch (field) {
    case Field::Host: return t("mail_host");
    case Field::Ports: return t("mail_port");
    case Field::Security: return t("mail_security");
    case Field::User: return t("mail_user");
    case Field::Password: return t("mail_password");
    case Field::Sender: return t("mail_sender");
    }
    return {};
}

QString shown(const Settings& s, Field field)
{
    auto orNotSet = [](const QString& v) { return v.isEmpty() ? t("mail_not_set") : v; };
    switch (field) {
    case Field::Host: return orNotSet(s.host);
    case Field::Ports: return s.ports.isEmpty() ? t("mail_port_standard") : s.ports;
    case Field::Security: return securityName(s.security);
    case Field::User: return orNotSet(s.user);
    case Field::Password: return s.passwordSet ? t("mail_password_set") : t("mail_not_set");
    case Field::Sender:
        if (!s.sender.isEmpty())
            return s.sender;
        // With no sender set, a user name that is itself an address is shown as standing in for
        // it; otherwise the row says not set.
        return MailFormat::isEnvelopeAddress(s.user) ? t("mail_sender_user") : t("mail_not_set");
    }
    return {};
}

QString securityName(Security security)
{
    switch (security) {
    case Security::StartTls: return t("mail_security_starttls");
    case Security::Tls: return t("mail_security_tls");
    default: return t("mail_security_auto");
    }
}

// Reverses stored() for "starttls" and "tls". Other text, including "auto", an empty value or a
// mistyped word, gives Automatic. The comparison is case-sensitive.
Security securityOf(const QString& stored)
{
    if (stored == QLatin1String("starttls"))
        return Security::StartTls;
    if (stored == QLatin1String("tls"))
        return Security::Tls;
    return Security::Automatic;
}

QString stored(Security security)
{
    switch (security) {
    case Security::StartTls: return QStringLiteral("starttls");
    case Security::Tls: return QStringLiteral("tls");
    default: return QStringLiteral("auto");
    }
}

QString notSetUpText() { return t("mail_not_set_up"); }

} // namespace MailServer
