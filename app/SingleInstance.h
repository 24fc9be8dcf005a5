#pragma once
// One running instance per data home. The first start listens on a Unix
// socket in the user's runtime folder (else the temporary folder), readable
// by the user only; a later start hands its files to it and exits. Both ends
// check that the other is run by the same user. Only absolute paths travel,
// one per line, ended by an empty line, at most 64 KB in all.
//
// The instance also holds a lock beside the socket for its whole life. When
// its run ends it stops listening but keeps the lock until the process has
// ended (its store closed): a start in that time waits for it, then runs.
//
// Plain sockets with a notifier, not the toolkit's local sockets: those
// brought the network library's set-up into every start.

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>

class QSocketNotifier;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the socket's name; serverNameFor() gives the one of a data home.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString serverNameFor(const QString& dataHome);

    // True when a running instance took the files (this start should exit):
    // it answered, or it queued them for a loop not running yet. An instance
    // that closed the connection unanswered took nothing.
    bool handOver(const QStringList& absolutePaths, int timeoutMs = 2000);

    enum class Entry { HandedOver, Running, StillHeld };
    // A start's way in: hands the files over to the running instance, or
    // else waits until no instance holds the data home (one whose run is
    // ending), at most waitMs, and then holds it and claims the socket.
    // `waiting` is called once when the wait begins. Blocks the calling
    // thread: for main() before any window. Needs no application object.
    Entry enter(const QStringList& absolutePaths, int waitMs, const std::function<void()>& waiting = {});
    // Becomes the running instance: makes the socket, on which later starts
    // then queue. Needs no application object. False when it cannot be made.
    bool claim();
    // claim(), then takes what arrives (in the application's event loop).
    bool listen();
    // The run ends: no more hand-overs (later starts wait for the lock,
    // which goes with this object).
    void stop();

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
    // Takes the data home's lock without waiting; true when held (or when
    // no lock file can be had, which no instance then holds either).
    bool hold();

    QString path_;
    int lockFd_ = -1;
    bool held_ = false;
    int listenFd_ = -1;
    QSocketNotifier* listenNotifier_ = nullptr;
    QHash<int, Peer> peers_;
};
