#include "platform/core/DesktopBrowser.h"

#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace DesktopBrowser {

namespace {

// The desktop's opener program, watched to its end: QDesktopServices starts
// it and takes the start for success, while the program itself finds no
// browser and says so only in its exit status.
void openWithDesktop(const QUrl& url, QObject* context, Answer answer)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty()) {
        answer(QDesktopServices::openUrl(url));
        return;
    }
    // Without a parent: a browser that stays in the opener's foreground must
    // outlive this program's objects, and the process object goes with the
    // opener's end.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto once = std::make_shared<Answer>(std::move(answer));
    QPointer<QObject> alive(context);
    auto tell = [once, alive](bool opened) {
        Answer a = std::exchange(*once, nullptr);
        if (a && alive)
            a(opened);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, tell](int code, QProcess::ExitStatus status) {
                         tell(status == QProcess::NormalExit && code == 0);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, tell](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        tell(false);
        process->deleteLater();
    });
    process->start();
}

Opener& current()
{
    static Opener opener = openWithDesktop;
    return opener;
}

} // namespace

void open(const QUrl& url, QObject* context, Answer answer)
{
    current()(url, context, std::move(answer));
}

void setOpener(Opener opener)
{
    current() = opener ? std::move(opener) : Opener(openWithDesktop);
}

} // namespace DesktopBrowser
