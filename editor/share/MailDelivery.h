#pragma once
// Hands a note's mail to the desktop's mail program. With xdg-email the
// attachments are copied under their mail names into a staging folder and
// passed to it (arguments, never a shell line). Without it the mail is
// written as a message file into Documents and opened with the desktop's
// handler for it; when that file cannot be written or opened, a mailto link
// with the subject and body is opened instead.

#include "editor/share/MailBuilder.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace MailDelivery {

struct Hooks {
    // The xdg-email program, empty when there is none.
    std::function<QString()> findMailTool;
    // Starts a program detached; false when it could not start.
    std::function<bool(const QString& program, const QStringList& args)> start;
    // Opens a URL (file or mailto) with the desktop's handler.
    std::function<bool(const QUrl& url)> open;
    static Hooks system();
};

struct Outcome {
    enum class Way { MailProgram, MessageFile, MailtoLink, Failed };
    Way way = Way::Failed;
    QString path;            // MessageFile: the file written
    QStringList missing;     // attachments whose file could not be read
    QString error;
};

// documentsDir: where the message file goes; stagingDir: a folder of its own
// for the attachment copies handed to xdg-email.
Outcome deliver(const MailBuilder::Mail& mail, const QString& documentsDir, const QString& stagingDir,
                const QDateTime& now, const Hooks& hooks = Hooks::system());

// Writes the mail as a message file (an unsent draft) into documentsDir:
// way MessageFile and its path, or Failed with the reason. Opens nothing.
Outcome saveMessage(const MailBuilder::Mail& mail, const QString& documentsDir, const QDateTime& now);

// A free file name for the message: the subject made safe for a file name
// ("Note" when nothing is left), the time, ".eml".
QString messageFileName(const QString& dir, const QString& subject, const QDateTime& now);

} // namespace MailDelivery
