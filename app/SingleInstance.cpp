#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

namespace {
constexpr qint64 kMaxMessage = 64 * 1024;
}

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), name_(name)
{
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_.nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->bytesAvailable() > kMaxMessage) {
                    s->abort();
                    return;
                }
                if (!s->canReadLine())
                    return;
                QStringList paths;
                while (s->canReadLine()) {
                    const QString line = QString::fromUtf8(s->readLine()).trimmed();
                    if (line.isEmpty())
                        break;
                    if (QDir::isAbsolutePath(line))
                        paths << line;
                }
                s->write("ok\n");
                s->flush();
                if (!paths.isEmpty())
                    emit filesReceived(paths);
            });
        }
    });
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverNameFor(const QString& dataHome)
{
    const QByteArray key = (qEnvironmentVariable("USER") + QLatin1Char(':') + QDir(dataHome).absolutePath()).toUtf8();
    return QStringLiteral("velvet-quilo-") + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

bool SingleInstance::handOver(const QStringList& absolutePaths, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    for (const QString& p : absolutePaths)
        if (QDir::isAbsolutePath(p) && !p.contains(QLatin1Char('\n')))
            message += p.toUtf8() + '\n';
    message += '\n';   // an empty line ends the message (also: just come to the front)
    if (message.size() > kMaxMessage)
        return false;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.waitForReadyRead(timeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (server_.listen(name_))
        return true;
    // A socket left by a crashed instance: nobody answers on it.
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(300))
        return false;
    QLocalServer::removeServer(name_);
    return server_.listen(name_);
}
