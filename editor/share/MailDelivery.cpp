/*
 * Tries up to three routes in turn and reports one Outcome through a callback: the mail tool, then
 * a message file opened on the desktop, then a mailto link. deliver starts the chain, fallBack and
 * openLink carry it on, and a later route begins only once the one before it has failed or is not
 * available. The lambdas hold copies of what the next step needs, because the caller's references
 * may be gone by the time a program ends. The Outcome of the message file is handed on to the
 * link, so its path and missing list survive into the final answer.
 */
#include "editor/share/MailDelivery.h"

#include "editor/share/EmlWriter.h"
#include "platform/core/WholeFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <memory>

namespace MailDelivery {

namespace {

// With no parent to delete it, the process frees itself in whichever of the two handlers below
// ends it.
void runProgram(const QString& program, const QStringList& args, Hooks::Done done)
{
    // No parent: a mail program may outlive the screen that started it.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(args);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // A program that reads its input gets end of file at once instead of waiting on this program's
    // terminal.
    process->setStandardInputFile(QProcess::nullDevice());
    // The answer lambda is copied into both connections, so the flag is shared on the heap; a
    // plain captured bool would give each copy its own.
    auto answered = std::make_shared<bool>(false);
    auto answer = [done = std::move(done), answered](bool ok) {
        if (*answered)
            return;
        *answered = true;
        if (done)
            done(ok);
    };
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        answer(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    });
    // A program that never started sends no finished signal, so this handler must both answer and
    // free the process.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;   // a crash also ends in finished
        answer(false);
        process->deleteLater();
    });
    process->start();
}

} // namespace

Hooks Hooks::system()
{
    Hooks h;
    h.findMailTool = [] { return QStandardPaths::findExecutable(QStringLiteral("xdg-email")); };
    h.run = runProgram;
    h.open = [](const QUrl& url, Done done) {
        // The desktop's opener is run here rather than through
        // QDesktopServices, which calls it a success once it has started.
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty()) {
            done(QDesktopServices::openUrl(url));
            return;
        }
        // A file goes over as a plain path. Other URLs stay percent-encoded, so spaces and line
        // breaks in a mailto body reach the opener as part of one valid link.
        runProgram(opener, {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)}, std::move(done));
    };
    return h;
}

QString messageFileName(const QString& dir, const QString& subject, const QDateTime& now)
{
    QString base;
    // The cut to 60 comes before the filter, so characters that are dropped still count towards
    // it.
    for (QChar c : subject.left(60)) {
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            base += c;
    }
    // Dropped characters can leave double spaces: "Tea & cake" is filtered to "Tea  cake" and ends
    // as "Tea cake".
    base = base.simplified();
    if (base.isEmpty())
        base = QStringLiteral("Note");
    base += QLatin1Char(' ') + now.toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    QString name = base + QStringLiteral(".eml");
    // With "X.eml" taken the next try is "X 1.eml", then "X 2.eml", until a name is free.
    for (int n = 1; QFileInfo::exists(QDir(dir).filePath(name)); ++n)
        name = base + QStringLiteral(" %1.eml").arg(n);
    return QDir(dir).filePath(name);
}

QStringList mailToolArguments(const QString& subject, const QString& body, const QStringList& attachments)
{
    // Subject "Tea", no body and one file give --utf8 --subject Tea --attach and the file's path.
    QStringList args{QStringLiteral("--utf8")};
    if (!subject.isEmpty())
        args << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    for (const QString& file : attachments)
        args << QStringLiteral("--attach") << file;
    return args;
}

Outcome saveMessage(const MailBuilder::Mail& mail, const QString& documentsDir, const QDateTime& now)
{
    // The way starts as Failed, so each early return below reports a failure without setting it.
    Outcome o;
    const EmlWriter::Result eml = EmlWriter::build(mail, now);
    o.missing = eml.missing;
    if (!QDir().mkpath(documentsDir)) {
        o.error = QStringLiteral("the Documents folder cannot be made");
        return o;
    }
    const QString path = messageFileName(documentsDir, mail.subject, now);
    QSaveFile f(path);
    // QSaveFile writes to a temporary file that takes the final name only in commit, so a failed
    // or short write leaves no half message at path.
    if (!f.open(WholeFile::kWriteMode) || f.write(eml.message) != eml.message.size() || !f.commit()) {
        o.error = f.errorString();
        return o;
    }
    o.way = Outcome::Way::MessageFile;
    o.path = path;
    return o;
}

namespace {

using Finish = std::function<void(const Outcome&)>;

// The last way: the mail program's link with the subject and the text.
void openLink(const MailBuilder::Mail& mail, Outcome o, const Hooks& hooks, Finish done)
{
    if (!hooks.open) {
        done(o);
        return;
    }
    hooks.open(MailBuilder::mailtoUrl(mail), [o, done](bool ok) mutable {
        o.way = ok ? Outcome::Way::MailtoLink : Outcome::Way::Failed;
        // An earlier reason, such as the message file's, is kept. It also stays in error when the
        // link does open, so way decides the result, not error.
        if (!ok && o.error.isEmpty())
            o.error = QStringLiteral("no program takes the mail");
        done(o);
    });
}

// Without a mail program that took it: the message file, then the link.
void fallBack(const MailBuilder::Mail& mail, const QString& documentsDir, const QDateTime& now, const Hooks& hooks,
              Finish done)
{
    Outcome o = saveMessage(mail, documentsDir, now);
    // Two cases meet here: the file was not written, or it was but there is no hook to open it. In
    // the second, path stays set and openLink answers at once.
    if (o.way != Outcome::Way::MessageFile || !hooks.open) {
        o.way = Outcome::Way::Failed;
        openLink(mail, o, hooks, std::move(done));
        return;
    }
    hooks.open(QUrl::fromLocalFile(o.path), [mail, o, hooks, done](bool ok) mutable {
        if (ok) {
            done(o);
            return;
        }
        // saveMessage had set MessageFile; only the way is taken back, and path still tells where
        // the file lies.
        o.way = Outcome::Way::Failed;
        o.error = QStringLiteral("no program opens the message file");
        openLink(mail, o, hooks, done);
    });
}

} // namespace

void deliver(const MailBuilder::Mail& mail, const QString& documentsDir, const QString& stagingDir,
             const QDateTime& now, std::function<void(const Outcome&)> done, const Hooks& hooks)
{
    // Wrapped once here, so the later steps can call it without testing for an empty done.
    auto finish = [done = std::move(done)](const Outcome& o) {
        if (done)
            done(o);
    };
    const QString tool = hooks.findMailTool ? hooks.findMailTool() : QString();
    if (tool.isEmpty() || !hooks.run) {
        fallBack(mail, documentsDir, now, hooks, finish);
        return;
    }
    QStringList missing;
    QStringList copies;
    QDir().mkpath(stagingDir);
    for (const MailBuilder::Attachment& a : mail.attachments) {
        const QString copy = QDir(stagingDir).filePath(EmlWriter::safeFileName(a.name));
        // QFile::copy refuses to overwrite, so a copy left under this name has to go first.
        QFile::remove(copy);
        if (QFile::copy(a.path, copy))
            copies << copy;
        else
            missing << a.name;
    }
    hooks.run(tool, mailToolArguments(mail.subject, mail.plainText, copies),
              [mail, documentsDir, now, hooks, finish, missing](bool ok) {
                  // The missing list gathered above is not passed to fallBack, since saveMessage
                  // reads the original files again and makes its own.
                  if (!ok) {
                      fallBack(mail, documentsDir, now, hooks, finish);
                      return;
                  }
                  Outcome o;
                  o.way = Outcome::Way::MailProgram;
                  o.missing = missing;
                  finish(o);
              });
}

} // namespace MailDelivery
