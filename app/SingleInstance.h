#pragma once
// One running instance per data home. The first start listens on a local
// socket (private to the user); a later start hands its files to it and
// exits. Only absolute paths travel, one per line, at most 64 KB in all.

#include <QLocalServer>
#include <QObject>
#include <QStringList>

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the socket's name; serverNameFor() gives the one of a data home.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString serverNameFor(const QString& dataHome);

    // True when a running instance took the files (this start should exit).
    bool handOver(const QStringList& absolutePaths, int timeoutMs = 2000);
    // Becomes the running instance; false when the socket cannot be made.
    bool listen();

signals:
    void filesReceived(const QStringList& absolutePaths);

private:
    QString name_;
    QLocalServer server_;
};
