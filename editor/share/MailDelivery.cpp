#include "editor/share/MailDelivery.h"

#include "editor/share/EmlWriter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace MailDelivery {

Hooks Hooks::system()
{
    Hooks h;
    h.findMailTool = [] { return QStandardPaths::findExecutable(QStringLiteral("xdg-email")); };
    h.start = [](const QString& program, const QStringList& args) { return QProcess::startDetached(program, args); };
    h.open = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return h;
}

QString messageFileName(const QString& dir, const QString& subject, const QDateTime& now)
{
    QString base;
    for (QChar c : subject.left(60)) {
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            base += c;
    }
    base = base.simplified();
    if (base.isEmpty())
        base = QStringLiteral("Note");
    base += QLatin1Char(' ') + now.toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    QString name = base + QStringLiteral(".eml");
    for (int n = 1; QFileInfo::exists(QDir(dir).filePath(name)); ++n)
        name = base + QStringLiteral(" %1.eml").arg(n);
    return QDir(dir).filePath(name);
}

namespace {

Outcome viaMailProgram(const MailBuilder::Mail& mail, const QString& tool, const QString& stagingDir, const Hooks& hooks)
{
    Outcome o;
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), mail.subject, QStringLiteral("--body"),
                     mail.plainText};
    QDir().mkpath(stagingDir);
    for (const MailBuilder::Attachment& a : mail.attachments) {
        const QString copy = QDir(stagingDir).filePath(EmlWriter::safeFileName(a.name));
        QFile::remove(copy);
        if (!QFile::copy(a.path, copy)) {
            o.missing << a.name;
            continue;
        }
        args << QStringLiteral("--attach") << copy;
    }
    if (!hooks.start || !hooks.start(tool, args)) {
        o.error = QStringLiteral("xdg-email did not start");
        return o;
    }
    o.way = Outcome::Way::MailProgram;
    return o;
}

} // namespace

Outcome saveMessage(const MailBuilder::Mail& mail, const QString& documentsDir, const QDateTime& now)
{
    Outcome o;
    const EmlWriter::Result eml = EmlWriter::build(mail, now);
    o.missing = eml.missing;
    if (!QDir().mkpath(documentsDir)) {
        o.error = QStringLiteral("the Documents folder cannot be made");
        return o;
    }
    const QString path = messageFileName(documentsDir, mail.subject, now);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(eml.message) != eml.message.size() || !f.commit()) {
        o.error = f.errorString();
        return o;
    }
    o.way = Outcome::Way::MessageFile;
    o.path = path;
    return o;
}

Outcome deliver(const MailBuilder::Mail& mail, const QString& documentsDir, const QString& stagingDir,
                const QDateTime& now, const Hooks& hooks)
{
    const QString tool = hooks.findMailTool ? hooks.findMailTool() : QString();
    if (!tool.isEmpty()) {
        Outcome o = viaMailProgram(mail, tool, stagingDir, hooks);
        if (o.way != Outcome::Way::Failed)
            return o;
    }

    Outcome o = saveMessage(mail, documentsDir, now);
    if (o.way == Outcome::Way::MessageFile) {
        if (hooks.open && hooks.open(QUrl::fromLocalFile(o.path)))
            return o;
        o.error = QStringLiteral("no program opens the message file");
    }
    // The last way: the mail program's link with the subject and the text.
    if (hooks.open && hooks.open(MailBuilder::mailtoUrl(mail))) {
        o.way = Outcome::Way::MailtoLink;
        return o;
    }
    o.way = Outcome::Way::Failed;
    return o;
}

} // namespace MailDelivery
