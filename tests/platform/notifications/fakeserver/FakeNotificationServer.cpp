/*
 * Answers the desktop notification calls with fixed replies and turns each Notify into one "NOTIFY
 * {json}" line, sent to stdout and then to the record file if one is open. Ids come from a counter
 * held in the object, so they start at 1 in each run. Nothing is remembered about a notification
 * once its line is out.
 */
#include "FakeNotificationServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

FakeNotificationServer::FakeNotificationServer(const QString& recordFile, QObject* parent)
    : QObject(parent), record_(recordFile)
{
    if (!recordFile.isEmpty())
        record_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                    const QString& summary, const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int timeout)
{
    // A nonzero replacesId comes back as it is and leaves the counter alone: calls with 0, 0, 1, 0
    // return 1, 2, 1, 3.
    const uint id = replacesId ? replacesId : nextId_++;
    QJsonObject hintTexts;
    for (auto it = hints.constBegin(); it != hints.constEnd(); ++it)
        hintTexts.insert(it.key(), it.value().toString());
    QJsonObject o;
    o.insert(QStringLiteral("id"), int(id));
    o.insert(QStringLiteral("appName"), appName);
    o.insert(QStringLiteral("appIcon"), appIcon);
    o.insert(QStringLiteral("summary"), summary);
    o.insert(QStringLiteral("body"), body);
    o.insert(QStringLiteral("actions"), QJsonArray::fromStringList(actions));
    o.insert(QStringLiteral("hints"), hintTexts);
    o.insert(QStringLiteral("timeout"), timeout);
    const QByteArray line = "NOTIFY " + QJsonDocument(o).toJson(QJsonDocument::Compact) + "\n";
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // Stdout into a pipe is block-buffered; unflushed, the line would not reach a waiting parent
    // process.
    std::fflush(stdout);
    if (record_.isOpen()) {
        record_.write(line);
        record_.flush();
    }
    return id;
}

QStringList FakeNotificationServer::GetCapabilities()
{
    return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("sound")};
}

void FakeNotificationServer::CloseNotification(uint id)
{
    // Signalled for whatever id is given, since no list of open notifications exists.
    emit NotificationClosed(id, 3);
}

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("test");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notification-server");
}
