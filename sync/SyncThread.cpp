#include "sync/SyncThread.h"

#include <QMetaObject>

SyncThread::SyncThread() = default;

SyncThread::~SyncThread()
{
    quit();
    wait(-1);
}

void SyncThread::reap()
{
    if (thread_ && thread_->isFinished()) {
        thread_->wait();
        worker_ = nullptr;
        thread_.reset();
    }
}

bool SyncThread::start(std::function<void()> body)
{
    reap();
    if (thread_)
        return false;
    thread_.reset(QThread::create(std::move(body)));
    thread_->setObjectName(QStringLiteral("sync"));
    thread_->start();
    return true;
}

bool SyncThread::startLoop()
{
    reap();
    if (thread_)
        return false;
    quitting_ = false;
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("sync loop"));
    worker_ = new QObject;
    worker_->moveToThread(thread_.get());
    QObject* worker = worker_;
    QObject::connect(thread_.get(), &QThread::finished, worker, [worker] { delete worker; },
                     Qt::DirectConnection);
    thread_->start();
    return true;
}

bool SyncThread::post(std::function<void()> fn)
{
    if (!thread_ || !worker_ || quitting_)
        return false;
    return QMetaObject::invokeMethod(worker_, std::move(fn), Qt::QueuedConnection);
}

void SyncThread::quit()
{
    quitting_ = true;
    if (thread_)
        thread_->quit();
}

bool SyncThread::isRunning() const { return thread_ && thread_->isRunning(); }

bool SyncThread::isCurrent() const { return thread_ && QThread::currentThread() == thread_.get(); }

bool SyncThread::wait(int ms)
{
    if (!thread_)
        return true;
    if (isCurrent())
        return false;
    const bool ended = ms < 0 ? thread_->wait() : thread_->wait(QDeadlineTimer(ms));
    if (ended)
        reap();
    return ended;
}
