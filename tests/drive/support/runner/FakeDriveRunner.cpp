// The fake Drive as a program of its own, for driving the built app against
// it by hand: it prints its address and runs until ended.
//
//   fake_drive_runner CLIENT_ID CLIENT_SECRET [fault...]
//
// A fault is METHOD:PATHPART:STATUS[:after][:nth=N][:times=N][:reason=R]
// ("after": carried out first, only its answer is the error). Each request
// is logged on stdout with its answer's status as it comes, and the files
// the fake holds once the program ends (SIGINT or SIGTERM). With
// FAKE_DRIVE_CONTROL naming a file, faults written into it (one a line,
// "clear", or "dump ID PATH" to write a file's content out) are taken while
// the program runs, and the file goes.

#include "FakeDrive.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {
volatile std::sig_atomic_t ending = 0;
void onSignal(int) { ending = 1; }
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: fake_drive_runner CLIENT_ID CLIENT_SECRET [fault...]\n");
        return 2;
    }
    FakeDrive drive;
    if (!drive.running())
        return 1;
    drive.setClient(args.at(1), args.at(2));
    drive.setUserEmail(QStringLiteral("driver@example.com"));
    auto addFault = [&drive](const QString& text) {
        const QStringList parts = text.split(QLatin1Char(':'));
        if (parts.size() < 3)
            return false;
        FakeDriveFault fault;
        fault.method = parts.at(0);
        fault.pathPart = parts.at(1);
        fault.status = parts.at(2).toInt();
        for (int p = 3; p < parts.size(); ++p) {
            const QString& word = parts.at(p);
            if (word == QLatin1String("after"))
                fault.carriedOut = true;
            else if (word.startsWith(QLatin1String("nth=")))
                fault.nth = word.mid(4).toInt();
            else if (word.startsWith(QLatin1String("times=")))
                fault.times = word.mid(6).toInt();
            else if (word.startsWith(QLatin1String("reason=")))
                fault.reason = word.mid(7);
        }
        drive.addFault(fault);
        return true;
    };
    for (int i = 3; i < args.size(); ++i)
        if (!addFault(args.at(i)))
            return 2;
    const QString control = qEnvironmentVariable("FAKE_DRIVE_CONTROL");
    std::printf("%s\n", qPrintable(drive.baseUrl()));
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    int shown = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        const QList<FakeDriveRequest> requests = drive.requests();
        for (; shown < requests.size(); ++shown) {
            const FakeDriveRequest& r = requests.at(shown);
            std::printf("%s %s %s -> %d\n", qPrintable(r.method), qPrintable(r.path),
                        qPrintable(r.params.value(QStringLiteral("q"))), r.status);
        }
        std::fflush(stdout);
        if (!control.isEmpty() && QFile::exists(control)) {
            QFile file(control);
            if (file.open(QIODevice::ReadOnly))
                for (const QByteArray& line : file.readAll().split('\n')) {
                    const QString text = QString::fromUtf8(line.trimmed());
                    if (text == QLatin1String("clear")) {
                        drive.clearFaults();
                    } else if (text.startsWith(QLatin1String("dump "))) {
                        // dump ID PATH: the file's content as the fake holds it
                        const QStringList words = text.split(QLatin1Char(' '));
                        const std::optional<FakeDriveFile> f = words.size() == 3 ? drive.file(words.at(1)) : std::nullopt;
                        QFile out(words.value(2));
                        const bool written = f && out.open(QIODevice::WriteOnly) && out.write(f->content) == f->content.size();
                        std::printf("dump %s: %s\n", qPrintable(words.value(1)), written ? "written" : "failed");
                    } else if (!text.isEmpty()) {
                        std::printf("%s: %s\n", addFault(text) ? "fault" : "bad fault", qPrintable(text));
                    }
                }
            file.close();
            QFile::remove(control);
        }
        if (ending) {
            for (const FakeDriveFile& f : drive.files())
                std::printf("file %s \"%s\" %s%s parents=%s bytes=%lld\n", qPrintable(f.id), qPrintable(f.title),
                            qPrintable(f.mimeType), f.trashed ? " trashed" : "",
                            qPrintable(f.parents.join(QLatin1Char(','))), static_cast<long long>(f.content.size()));
            std::fflush(stdout);
            app.quit();
        }
    });
    tick.start(200);
    return app.exec();
}
