#include "backup/StoppedRestore.h"

#include "platform/core/DataHome.h"
#include "platform/core/WholeFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {
// A record is a few dozen bytes: anything far larger is not one.
constexpr qint64 kMaxRecordBytes = 64 * 1024;
} // namespace

QString StoppedRestore::path()
{
    return DataHome::quiloFolder() + QStringLiteral("/restore-stopped.json");
}

bool StoppedRestore::write(const StoppedRestore& record)
{
    if (!DataHome::ensureDir(DataHome::quiloFolder()))
        return false;
    QJsonObject o;
    o.insert(QStringLiteral("file"), record.fileName);
    o.insert(QStringLiteral("notesMerged"), record.notesMerged);
    // The quit ends the process right after: the new file replaces the old
    // one only once it is synced, so a reader meets one whole record or none.
    QSaveFile file(path());
    if (!file.open(WholeFile::kWriteMode))
        return false;
    if (file.write(QJsonDocument(o).toJson(QJsonDocument::Compact)) < 0)
        return false;
    return file.commit();
}

std::optional<StoppedRestore> StoppedRestore::take()
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(kMaxRecordBytes + 1);
    file.close();
    // Told once: gone whatever it held.
    QFile::remove(path());
    if (bytes.size() > kMaxRecordBytes)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue merged = o.value(QStringLiteral("notesMerged"));
    if (!merged.isDouble() || merged.toInt(-1) < 0)
        return std::nullopt;
    StoppedRestore record;
    record.fileName = o.value(QStringLiteral("file")).toString();
    record.notesMerged = merged.toInt();
    return record;
}
