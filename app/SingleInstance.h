#pragma once
// One running instance per data home. The first start listens on a Unix
// socket in the user's runtime folder (else the temporary folder), readable
// by the user only; a later start hands its files to it and exits. Both ends
// check that the other is run by the same user. Only absolute paths travel,
// one per line, ended by an empty line, at most 64 KB in all.
//
// Plain sockets with a notifier, not the toolkit's local sockets: those
// brought the network library's set-up into every start.

#include <QHash>
#include <QObject>
#include <QStringList>

class QSocketNotifier;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the socket's name; serverNameFor() gives the one of a data home.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString serverNameFor(const QString& dataHome);

    // True when a running instance took the files (this start should exit).
    bool handOver(const QStringList& absolutePaths, int timeoutMs = 2000);
    // Becomes the running instance: makes the socket, on which later starts
    // then queue. Needs no application object. False when it cannot be made.
    bool claim();
    // claim(), then takes what arrives (in the application's event loop).
    bool listen();

signals:
    void filesReceived(const QStringList& absolutePaths);

private:
    struct Peer {
        QSocketNotifier* notifier = nullptr;
        QByteArray received;
    };
    void acceptPending();
    void readFrom(int fd);
    void drop(int fd);

    QString path_;
    int listenFd_ = -1;
    QSocketNotifier* listenNotifier_ = nullptr;
    QHash<int, Peer> peers_;
};
