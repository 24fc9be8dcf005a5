#include "backup/screens/BackupPasswordSetting.h"

#include "platform/core/MainThread.h"
#include "platform/core/Strings.h"
#include "platform/secrets/ServiceConfig.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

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
    for (QChar c : typed)
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return Check::NotAscii;
    return Check::Own;
}

QString refusal(Check check)
{
    switch (check) {
    case Check::NotAscii: return t("bk_password_not_ascii");
    case Check::TooLong: return t("bk_password_too_long").arg(kMaxLength);
    default: return {};
    }
}

bool ownPasswordSet()
{
    return ServiceConfig::backupPassword() != ServiceConfig::defaultBackupPassword();
}

void save(QObject* context, const QString& typed, std::function<void(bool)> done)
{
    QPointer<QObject> receiver(context);
    QThreadPool::globalInstance()->start([receiver, typed, done = std::move(done)] {
        const bool saved = ServiceConfig::setValue(QStringLiteral("backup/password"), typed);
        MainThread::post([receiver, saved, done] {
            if (receiver && done)
                done(saved);
        });
    });
}

} // namespace BackupPasswordSetting
