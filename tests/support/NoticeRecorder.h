#pragma once
// Records the notices of some names, posted on any thread, and lets a test
// wait for them.

#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>

class NoticeRecorder {
public:
    explicit NoticeRecorder(const QStringList& names);
    ~NoticeRecorder();
    NoticeRecorder(const NoticeRecorder&) = delete;
    NoticeRecorder& operator=(const NoticeRecorder&) = delete;

    struct Entry {
        QString name;
        QVariant object;
        QThread* thread;   // the thread that posted it
    };
    // Waits until `count` notices of that name arrived in all (10 s at most).
    bool waitFor(const QString& name, int count = 1, int timeoutMs = 10000);
    QList<Entry> entries(const QString& name) const;
    QList<QVariant> objects(const QString& name) const;
    int count(const QString& name) const { return int(entries(name).size()); }

private:
    mutable QMutex mutex_;
    QList<Entry> entries_;
    QSemaphore arrived_;
};
