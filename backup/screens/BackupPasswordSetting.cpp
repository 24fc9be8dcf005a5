/*
 * Decides which typed passwords are acceptable and moves the setting's reads and writes off the
 * calling thread. A screen runs check first, shows refusal's text if there is one, and only then
 * calls save, which does no checking itself.
 */
#include "backup/screens/BackupPasswordSetting.h"

#include "platform/core/Background.h"
#include "platform/core/Strings.h"
#include "platform/secrets/ServiceConfig.h"

#include <QObject>

namespace BackupPasswordSetting {

namespace {
QString t(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}
} // namespace

Look look(bool ownPassword)
{
    Look l;
    l.title = t("bk_password");
    l.detail = ownPassword ? t("bk_password_own") : t("bk_password_standard");
    return l;
}

Check check(const QString& typed)
{
    if (typed.isEmpty())
        return Check::Standard;
    if (typed.size() > kMaxLength)
        return Check::TooLong;
    // Space (0x20) is outside the range too, so "my pass" gives NotAscii.
    for (QChar c : typed)
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return Check::NotAscii;
    return Check::Own;
}

Check check(const QString& typed, const QString& confirmation)
{
    // Mismatch wins over the other refusals: two differing entries that are both too long report
    // Mismatch.
    return typed == confirmation ? check(typed) : Check::Mismatch;
}

QString refusal(Check check)
{
    switch (check) {
    case Check::Mismatch: return t("bk_password_mismatch");
    case Check::NotAscii: return t("bk_password_not_ascii");
    case Check::TooLong: return t("bk_password_too_long").arg(kMaxLength);
    default: return {};
    }
}

bool ownPasswordSet()
{
    // A stored password equal to the standard one counts as not own.
    return ServiceConfig::backupPassword() != ServiceConfig::defaultBackupPassword();
}

void readOwn(QObject* context, std::function<void(bool own)> done)
{
    Background::run<bool>(context, [] { return ownPasswordSet(); }, std::move(done));
}

void save(QObject* context, const QString& typed, std::function<void(bool)> done)
{
    // typed is captured by value because the worker may run after the caller has returned.
    Background::run<bool>(
        context, [typed] { return ServiceConfig::setValue(QStringLiteral("backup/password"), typed); },
        std::move(done));
}

} // namespace BackupPasswordSetting
