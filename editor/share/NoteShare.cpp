#include "editor/share/NoteShare.h"

#include "editor/body/AttachmentFiles.h"
#include "editor/share/MailDelivery.h"
#include "editor/share/NotePrinter.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"

#include <QDir>

namespace NoteShare {

QString attachmentPath(int kind, const QString& name) { return AttachmentFiles::path(kind, name); }

void mail(QWidget* over, const ShareContent& note)
{
    const MailBuilder::Mail m = MailBuilder::build(note, attachmentPath);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(qint64(Clock::now()));
    const QString staging = QDir(DataHome::caches()).filePath(
        QStringLiteral("mail/") + now.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const MailDelivery::Outcome o = MailDelivery::deliver(m, DataHome::documents(), staging, now);
    const QString ok = LocalizedString(QStringLiteral("share.ok"));
    switch (o.way) {
    case MailDelivery::Outcome::Way::MailProgram:
        break;
    case MailDelivery::Outcome::Way::MessageFile:
        showMessage(over, LocalizedString(QStringLiteral("share.mail_file_title")),
                    LocalizedString(QStringLiteral("share.mail_file")).replace(QStringLiteral("%@"), o.path), ok);
        break;
    case MailDelivery::Outcome::Way::MailtoLink:
        if (!o.path.isEmpty())
            showMessage(over, LocalizedString(QStringLiteral("share.mail_file_title")),
                        LocalizedString(QStringLiteral("share.mail_link")).replace(QStringLiteral("%@"), o.path), ok);
        break;
    case MailDelivery::Outcome::Way::Failed:
        showMessage(over, LocalizedString(QStringLiteral("share.mail_failed_title")),
                    LocalizedString(QStringLiteral("share.mail_failed")).replace(QStringLiteral("%@"), o.error), ok);
        break;
    }
}

void print(QWidget* over, const ShareContent& note, std::function<void()> done)
{
    NotePrinter::print(over, note, attachmentPath, DataHome::documents(), std::move(done));
}

} // namespace NoteShare
