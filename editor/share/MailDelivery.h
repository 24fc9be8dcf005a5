#pragma once
// Hands a note's mail to the desktop's mail program. With xdg-email the
// attachments are copied under their mail names into a staging folder and
// passed to it (arguments, never a shell line). When there is none, or it
// cannot start or ends with a failure, the mail is written as a message file
// into Documents and opened with the desktop's handler for it; when that file
// cannot be written or opened, a mailto link with the subject and body is
// opened instead. Programs are waited for through their signals to their
// end: the caller gets the outcome later, the UI thread never waits.

#include "editor/share/MailBuilder.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace MailDelivery {

struct Hooks {
    using Done = std::function<void(bool ok)>;
    // The xdg-email program, empty when there is none.
    std::function<QString()> findMailTool;
    // Runs a program; done(true) once it ended well, done(false) when it
    // could not start or ended with a failure or a crash, whenever that comes:
    // a mail program may stay until its window is closed, and the desktop's
    // own takes seconds to find that no mail program is there. done runs
    // once, later, on the caller's thread.
    std::function<void(const QString& program, const QStringList& args, Done done)> run;
    // Opens a URL (file or mailto) with the desktop's handler; done as run's.
    std::function<void(const QUrl& url, Done done)> open;
    static Hooks system();
};

struct Outcome {
    enum class Way { MailProgram, MessageFile, MailtoLink, Failed };
    Way way = Way::Failed;
    QString path;            // the message file written (also when nothing opened it)
    QStringList missing;     // attachments whose file could not be read
    QString error;
};

// The arguments for xdg-email: the subject and the body only when they have
// text (it refuses an empty one), then each attachment.
QStringList mailToolArguments(const QString& subject, const QString& body, const QStringList& attachments);

// documentsDir: where the message file goes; stagingDir: a folder of its own
// for the attachment copies handed to xdg-email. done gets the outcome once.
void deliver(const MailBuilder::Mail& mail, const QString& documentsDir, const QString& stagingDir,
             const QDateTime& now, std::function<void(const Outcome&)> done, const Hooks& hooks = Hooks::system());

// Writes the mail as a message file (an unsent draft) into documentsDir:
// way MessageFile and its path, or Failed with the reason. Opens nothing.
Outcome saveMessage(const MailBuilder::Mail& mail, const QString& documentsDir, const QDateTime& now);

// A free file name for the message: the subject made safe for a file name
// ("Note" when nothing is left), the time, ".eml".
QString messageFileName(const QString& dir, const QString& subject, const QDateTime& now);

} // namespace MailDelivery
