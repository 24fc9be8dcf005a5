// fake-notification-server [--address BUS] [--record FILE] [--exit-after SECONDS] [--stdin]
// Registers org.freedesktop.Notifications on the bus (the session bus unless
// --address), prints "READY" once it owns the name, then one "NOTIFY {json}"
// line per call. With --stdin it reads commands: "invoke ID KEY" emits
// ActionInvoked, "quit" ends it; it also ends when stdin closes.

#include "FakeNotificationServer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString address, recordFile;
    int exitAfter = 0;
    bool readStdin = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // An option that takes a value counts only if another argument follows; as the last word
        // it is passed over like an unknown one.
        if (args[i] == QLatin1String("--address") && i + 1 < args.size())
            address = args[++i];
        else if (args[i] == QLatin1String("--record") && i + 1 < args.size())
            recordFile = args[++i];
        else if (args[i] == QLatin1String("--exit-after") && i + 1 < args.size())
            exitAfter = args[++i].toInt();
        else if (args[i] == QLatin1String("--stdin"))
            readStdin = true;
    }

    QDBusConnection bus = address.isEmpty() ? QDBusConnection::sessionBus()
                                            : QDBusConnection::connectToBus(address, QStringLiteral("fake-server"));
    if (!bus.isConnected()) {
        // Failures go to stdout, the stream that otherwise carries READY, so a parent reads either
        // outcome in one place.
        std::fprintf(stdout, "ERROR no bus: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    FakeNotificationServer server(recordFile);
    // The object is registered before the name is claimed, so whoever sees the name owned finds
    // the object already there to answer.
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        || !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stdout, "ERROR cannot own org.freedesktop.Notifications: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }

    if (exitAfter > 0)
        QTimer::singleShot(exitAfter * 1000, &app, &QCoreApplication::quit);

    // Keeps an unfinished line between reads, since one read may end in the middle of a command or
    // bring several.
    QByteArray pending;
    QSocketNotifier* input = nullptr;
    if (readStdin) {
        input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        // Captures locals of main by reference, which holds because they live until exec()
        // returns.
        QObject::connect(input, &QSocketNotifier::activated, &app, [&] {
            char buf[512];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            // A closed stdin stays readable, so the notifier is switched off or it would keep
            // firing until the loop ends.
            if (n <= 0) {
                input->setEnabled(false);
                app.quit();
                return;
            }
            pending.append(buf, int(n));
            int nl;
            while ((nl = pending.indexOf('\n')) >= 0) {
                // "invoke 7 open" splits into three words and emits ActionInvoked(7, "open"); a
                // blank line gives one empty word and matches neither command.
                const QList<QByteArray> words = pending.left(nl).trimmed().split(' ');
                pending.remove(0, nl + 1);
                if (words.value(0) == "quit")
                    app.quit();
                else if (words.value(0) == "invoke" && words.size() >= 3)
                    server.invoke(words[1].toUInt(), QString::fromUtf8(words[2]));
            }
        });
    }

    // Printed only after the name is owned, so a parent that waits for it can call at once.
    std::fprintf(stdout, "READY\n");
    std::fflush(stdout);
    return app.exec();
}
