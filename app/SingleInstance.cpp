#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr qint64 kMaxMessage = 64 * 1024;

// The socket file: the runtime folder is the user's own; the temporary
// folder is shared, hence the peer checks.
QString socketPath(const QString& name)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && QDir(runtime).exists() ? runtime : QDir::tempPath();
    return folder + QLatin1Char('/') + name;
}

bool addressFor(const QString& path, sockaddr_un* address)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.size() >= qsizetype(sizeof(address->sun_path)))
        return false;
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}

// The other end runs as this user.
bool sameUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

// Waits until fd is ready for `events` or the other end has gone; false on
// time-out or error.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    pollfd p{fd, events, 0};
    int rc;
    do {
        rc = poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime())));
    } while (rc < 0 && errno == EINTR);
    return rc > 0 && (p.revents & (events | POLLHUP | POLLERR));
}

// A connected stream socket to the instance at path, or -1.
int connectTo(const QString& path)
{
    sockaddr_un address;
    if (!addressFor(path, &address))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), path_(socketPath(name))
{
}

SingleInstance::~SingleInstance()
{
    for (auto it = peers_.begin(); it != peers_.end(); ++it) {
        delete it->notifier;
        close(it.key());
    }
    if (listenFd_ >= 0) {
        delete listenNotifier_;
        close(listenFd_);
        unlink(QFile::encodeName(path_).constData());
    }
    // Last: a start that then takes the lock finds this socket gone.
    if (lockFd_ >= 0)
        close(lockFd_);
}

QString SingleInstance::serverNameFor(const QString& dataHome)
{
    const QByteArray key = (qEnvironmentVariable("USER") + QLatin1Char(':') + QDir(dataHome).absolutePath()).toUtf8();
    return QStringLiteral("velvet-quilo-") + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

bool SingleInstance::handOver(const QStringList& absolutePaths, int timeoutMs)
{
    QByteArray message;
    for (const QString& p : absolutePaths)
        if (QDir::isAbsolutePath(p) && !p.contains(QLatin1Char('\n')))
            message += p.toUtf8() + '\n';
    message += '\n';   // an empty line ends the message (also: just come to the front)
    if (message.size() > kMaxMessage)
        return false;
    const int fd = connectTo(path_);
    if (fd < 0)
        return false;
    // Paths go only to an instance of this user.
    bool sent = sameUser(fd);
    const QDeadlineTimer deadline(timeoutMs);
    for (qsizetype done = 0; sent && done < message.size();) {
        const ssize_t n = waitFor(fd, POLLOUT, deadline)
                              ? send(fd, message.constData() + done, size_t(message.size() - done), MSG_NOSIGNAL)
                              : -1;
        if (n < 0 && errno == EINTR)
            continue;
        sent = n > 0;
        done += qMax<ssize_t>(n, 0);
    }
    if (sent && waitFor(fd, POLLIN, deadline)) {
        // "ok"; no answer yet is a loop not running yet, which takes them
        // later. Closed unanswered: the instance's run ended first.
        char reply[8];
        ssize_t n;
        do {
            n = recv(fd, reply, sizeof(reply), 0);
        } while (n < 0 && errno == EINTR);
        sent = n > 0;
    }
    close(fd);
    return sent;
}

SingleInstance::Entry SingleInstance::enter(const QStringList& absolutePaths, int waitMs,
                                            const std::function<void()>& waiting)
{
    constexpr auto kPoll = std::chrono::milliseconds(50);
    const QDeadlineTimer deadline(waitMs);
    bool told = false;
    for (;;) {
        if (handOver(absolutePaths))
            return Entry::HandedOver;
        if (hold()) {
            claim();
            return Entry::Running;
        }
        if (deadline.hasExpired())
            return Entry::StillHeld;
        if (!told && waiting)
            waiting();
        told = true;
        std::this_thread::sleep_for(kPoll);
    }
}

bool SingleInstance::hold()
{
    if (held_)
        return true;
    if (lockFd_ < 0) {
        const QByteArray file = QFile::encodeName(path_ + QStringLiteral(".lock"));
        const mode_t old = umask(0077);
        const int fd = open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        umask(old);
        struct stat st {};
        // Only a lock file of this user counts (the temporary folder is shared).
        if (fd < 0 || fstat(fd, &st) != 0 || st.st_uid != getuid()) {
            if (fd >= 0)
                close(fd);
            return held_ = true;
        }
        lockFd_ = fd;
    }
    int rc;
    do {
        rc = flock(lockFd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    held_ = rc == 0;
    return held_;
}

bool SingleInstance::claim()
{
    if (listenFd_ >= 0)
        return true;
    sockaddr_un address;
    if (!addressFor(path_, &address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const QByteArray file = QFile::encodeName(path_);
    auto bindHere = [&] {
        const mode_t old = umask(0077);   // the socket file: this user only
        const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        umask(old);
        return bound;
    };
    bool bound = bindHere();
    if (!bound && errno == EADDRINUSE) {
        // A socket left by a crashed instance: nobody answers on it.
        const int probe = connectTo(path_);
        if (probe >= 0) {
            close(probe);
            close(fd);
            return false;
        }
        struct stat st {};
        if (lstat(file.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == getuid())
            unlink(file.constData());
        bound = bindHere();
    }
    if (!bound || ::listen(fd, 8) != 0) {
        close(fd);
        return false;
    }
    listenFd_ = fd;
    return true;
}

bool SingleInstance::listen()
{
    if (!claim())
        return false;
    if (!listenNotifier_) {
        listenNotifier_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
        connect(listenNotifier_, &QSocketNotifier::activated, this, [this] { acceptPending(); });
    }
    return true;
}

void SingleInstance::stop()
{
    // Senders half-way through learn at once that nobody takes their files.
    for (const int fd : peers_.keys())
        drop(fd);
    if (listenFd_ < 0)
        return;
    delete listenNotifier_;
    listenNotifier_ = nullptr;
    unlink(QFile::encodeName(path_).constData());
    close(listenFd_);
    listenFd_ = -1;
}

void SingleInstance::acceptPending()
{
    for (;;) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;   // EAGAIN: none left
        }
        if (!sameUser(fd)) {
            close(fd);
            continue;
        }
        Peer& peer = peers_[fd];
        peer.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(peer.notifier, &QSocketNotifier::activated, this, [this, fd] { readFrom(fd); });
    }
}

void SingleInstance::readFrom(int fd)
{
    auto it = peers_.find(fd);
    if (it == peers_.end())
        return;
    char buffer[4096];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof(buffer), 0)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0)
            it->received.append(buffer, n);
        if (it->received.size() > kMaxMessage) {
            drop(fd);
            return;
        }
    }
    const bool more = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    // The message ends with an empty line; the sender may have closed already.
    const qsizetype end = it->received.startsWith('\n') ? 0 : it->received.indexOf("\n\n");
    if (end < 0) {
        if (!more)
            drop(fd);   // ended or failed before the message did
        return;
    }
    QStringList paths;
    for (const QByteArray& line : it->received.left(end).split('\n')) {
        const QString path = QString::fromUtf8(line).trimmed();
        if (QDir::isAbsolutePath(path))
            paths << path;
    }
    (void)!send(fd, "ok\n", 3, MSG_NOSIGNAL);
    drop(fd);
    if (!paths.isEmpty())
        emit filesReceived(paths);
}

void SingleInstance::drop(int fd)
{
    const Peer peer = peers_.take(fd);
    // Called from the notifier's own signal: it goes once that has returned.
    peer.notifier->setEnabled(false);
    peer.notifier->deleteLater();
    close(fd);
}
