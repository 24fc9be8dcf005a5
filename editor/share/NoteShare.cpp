/*
 * Joins the editor's share actions to MailDelivery and NotePrinter, giving them the attachment
 * lookup, the folders and the messages shown to the user. mail builds the whole message before
 * delivery starts, so the late answer needs nothing of the note, only guarded pointers to the
 * widgets. print shows nothing itself and passes the caller's done along.
 */
#include "editor/share/NoteShare.h"

#include "editor/body/AttachmentFiles.h"
#include "editor/share/MailDelivery.h"
#include "editor/share/NotePrinter.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"

#include <QDir>
#include <QPointer>

namespace NoteShare {

QString attachmentPath(int kind, const QString& name) { return AttachmentFiles::path(kind, name); }

void mail(QWidget* over, const ShareContent& note)
{
    const MailBuilder::Mail m = MailBuilder::build(note, attachmentPath);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(qint64(Clock::now()));
    // Named by the time to the second, so mails sent in different seconds keep their attachment
    // copies apart.
    const QString staging = QDir(DataHome::caches()).filePath(
        QStringLiteral("mail/") + now.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // The answer may come after the editor has closed: the window says it then.
    QPointer<QWidget> screen(over);
    // Looked up now, because a destroyed editor can no longer be asked for its window. Both
    // pointers turn null by themselves when their widget goes, and with neither left the answer is
    // dropped.
    QPointer<QWidget> window(over ? over->window() : nullptr);
    MailDelivery::deliver(m, DataHome::documents(), staging, now, [screen, window](const MailDelivery::Outcome& o) {
        QWidget* to = screen ? screen.data() : window.data();
        if (!to)
            return;
        const QString ok = LocalizedString(QStringLiteral("share.ok"));
        const QString title = LocalizedString(QStringLiteral("share.mail_file_title"));
        switch (o.way) {
        case MailDelivery::Outcome::Way::MailProgram:
            break;
        case MailDelivery::Outcome::Way::MessageFile:
            showMessage(to, title, LocalizedString(QStringLiteral("share.mail_file")).replace(QStringLiteral("%@"), o.path),
                        ok);
            break;
        case MailDelivery::Outcome::Way::MailtoLink:
            // A path here means the message file was written but nothing opened it, so the user is
            // told where it lies. Without one, the opened link needs no message.
            if (!o.path.isEmpty())
                showMessage(to, title,
                            LocalizedString(QStringLiteral("share.mail_link")).replace(QStringLiteral("%@"), o.path), ok);
            break;
        case MailDelivery::Outcome::Way::Failed:
            // The same test splits the failures: with a path the mail is at least saved and can be
            // found, without one there is only the reason to show.
            if (!o.path.isEmpty())
                showMessage(to, LocalizedString(QStringLiteral("share.mail_failed_title")),
                            LocalizedString(QStringLiteral("share.mail_unopened")).replace(QStringLiteral("%@"), o.path),
                            ok);
            else
                showMessage(to, LocalizedString(QStringLiteral("share.mail_failed_title")),
                            LocalizedString(QStringLiteral("share.mail_failed")).replace(QStringLiteral("%@"), o.error),
                            ok);
            break;
        }
    });
}

void print(QWidget* over, const ShareContent& note, std::function<void()> done)
{
    NotePrinter::print(over, note, attachmentPath, DataHome::documents(), std::move(done));
}

} // namespace NoteShare
