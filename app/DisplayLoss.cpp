#include "app/DisplayLoss.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace {

QtMessageHandler gPrevious = nullptr;
std::function<void()>* gOnLost = nullptr;
std::atomic<bool> gLost{false};

// The warning Qt gives when the display connection broke (its xcb event
// loop, or its handler of Xlib's I/O errors).
bool isLossMessage(const QString& message)
{
    return message.startsWith(QLatin1String("The X11 connection broke"));
}

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (gPrevious)
        gPrevious(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type != QtWarningMsg || !isLossMessage(message) || !gOnLost || !onMainThread())
        return;
    // A second warning from within the save (a call that met the broken
    // connection again) leaves the first to finish.
    if (gLost.exchange(true))
        return;
    (*gOnLost)();
    std::fflush(nullptr);
    ::_exit(1);
}

} // namespace

namespace DisplayLoss {

void install(std::function<void()> onLost)
{
    uninstall();
    gOnLost = new std::function<void()>(std::move(onLost));
    gPrevious = qInstallMessageHandler(handle);
}

void uninstall()
{
    if (!gOnLost)
        return;
    qInstallMessageHandler(gPrevious);
    gPrevious = nullptr;
    delete gOnLost;
    gOnLost = nullptr;
}

} // namespace DisplayLoss
