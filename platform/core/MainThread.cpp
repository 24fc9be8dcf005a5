#include "platform/core/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace MainThread {

bool isCurrent()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void post(std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        // Before the application object or after it: there is no main loop
        // to run fn on, and running it here would run screen code on whatever
        // thread called.
        qWarning("MainThread::post: no application object; the call is dropped");
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void run(std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || isCurrent()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::BlockingQueuedConnection);
}

} // namespace MainThread
