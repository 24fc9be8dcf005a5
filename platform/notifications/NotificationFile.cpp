/*
 * Loads and stores the scheduled records and the badge number as one JSON document. read() starts
 * from an empty state, sets a damaged document aside under a free name, and otherwise keeps the
 * records that pass its checks; write() builds the whole document anew and swaps it in through
 * QSaveFile. A record's nextAt does not travel through the file, so whoever reads the records has
 * to work it out again, as the scheduler's constructor does.
 */
#include "platform/notifications/NotificationFile.h"
#include "platform/core/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cmath>

namespace {
// Matched exactly on reading: a file with another number, or with none (toInt() then gives 0),
// counts as damaged and is set aside. Raising it makes read() refuse files already on disk.
constexpr int kFormatVersion = 1;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The scheduler's own marks: "never", or an instant within a few hundred
// thousand years. Anything else would overflow the date arithmetic of the
// next occurrence; such a record was not written by us.
bool plausibleHandledUntil(double v)
{
    // kNeverHandled is -1e15, beyond the limit of 1e13, so it needs its own test.
    return v == ScheduledRecord::kNeverHandled || (std::isfinite(v) && std::fabs(v) <= ScheduledRecord::kLatestHandled);
}

// Moves a bad file out of the way, keeping every earlier one too.
void keepAside(const QString& path)
{
    QString target = path + QStringLiteral(".corrupt");
    // QFile::rename does not overwrite, so a free name is needed first: with .corrupt and
    // .corrupt.1 taken, the file goes to .corrupt.2.
    for (int i = 1; QFile::exists(target); ++i)
        target = path + QStringLiteral(".corrupt.%1").arg(i);
    QFile::rename(path, target);
}
} // namespace

namespace NotificationFile {

bool read(const QString& path, NotificationFileState* state, QString* error, int* skipped)
{
    *state = NotificationFileState();
    if (skipped)
        *skipped = 0;
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Closed before keepAside may rename it, since some systems refuse to rename an open file.
    file.close();
    const QJsonObject root = doc.object();
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()
        || root.value(QStringLiteral("version")).toInt() != kFormatVersion
        || !root.value(QStringLiteral("notifications")).isArray()) {
        const QString why = parseError.error != QJsonParseError::NoError
                                ? parseError.errorString()
                                : QStringLiteral("not a notification list");
        setError(error, QStringLiteral("%1 is damaged (%2); kept as %1.corrupt").arg(path, why));
        keepAside(path);
        return false;
    }

    state->badgeNumber = root.value(QStringLiteral("badge")).toInt(0);
    const QJsonArray list = root.value(QStringLiteral("notifications")).toArray();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        ScheduledRecord r;
        const QJsonValue handled = o.value(QStringLiteral("handledUntil"));
        // A missing mark reads as never handled. A mark of another type would give the same
        // default here, which is why the test below also asks isDouble().
        r.handledUntil = handled.toDouble(ScheduledRecord::kNeverHandled);
        if (!LocalNotification::fromJson(o, &r.notification) || (!handled.isUndefined() && !handled.isDouble())
            || !plausibleHandledUntil(r.handledUntil)) {
            if (skipped)
                ++*skipped;
            continue;
        }
        state->records.append(r);
    }
    return true;
}

bool write(const QString& path, const NotificationFileState& state, QString* error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QJsonArray list;
    for (const ScheduledRecord& r : state.records) {
        QJsonObject o = r.notification.toJson();
        // Shares the object with the notification's own fields; fromJson looks up its own keys and
        // passes over this one.
        o.insert(QStringLiteral("handledUntil"), r.handledUntil);
        list.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("version"), kFormatVersion);
    root.insert(QStringLiteral("badge"), state.badgeNumber);
    root.insert(QStringLiteral("notifications"), list);

    QSaveFile file(path);
    if (!file.open(WholeFile::kWriteMode)) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    // A failed write above needs no test of its own: QSaveFile remembers it, commit() then returns
    // false and the old file stays.
    if (!file.commit()) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace NotificationFile
