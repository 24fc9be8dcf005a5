// The notes the backup benches back up: a store written straight through
// SQLite (the app's own inserts would dominate the set-up), with pictures of
// random bytes that do not compress.
#pragma once

#include "platform/core/DataHome.h"
#include "store/StoreStartup.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <cstring>
#include <functional>

namespace BackupCorpus {

constexpr int kPictureBytes = 30 * 1024;

inline QString quilo(const QString& rel) { return DataHome::quiloFolder() + QLatin1Char('/') + rel; }

inline QByteArray picture(int i)
{
    QRandomGenerator g(quint32(i) + 1);
    QByteArray b(kPictureBytes, Qt::Uninitialized);
    for (qsizetype k = 0; k < b.size(); k += 4) {
        const quint32 v = g.generate();
        std::memcpy(b.data() + k, &v, qMin<qsizetype>(4, b.size() - k));
    }
    return b;
}

// The shared store made anew and filled with notes 1..notes, texts from
// textOf, every pictureEvery-th with the picture img_<i>.jpg in the image
// folder; `each` sees every note as it is written (its picture empty for
// most). The shared store is open again afterwards.
inline void fill(int notes, const std::function<QByteArray(int)>& textOf, int pictureEvery,
                 const std::function<void(int, const QByteArray& text, const QString& image,
                                          const QByteArray& picture)>& each = {})
{
    auto exec = [](sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); };
    destroySharedStore();
    QString error;
    createSharedStore(&error);
    DBUpdate(&error);
    destroySharedStore();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(quilo(QStringLiteral("notebase.db"))).constData(), &db);
    exec(db, "BEGIN");
    exec(db, "DELETE FROM note");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO note (idx, title, folderidx, regdate, createdate, text, summary, fontsize, "
                           "nodate, alarmvalcount, image) VALUES (?, ?, 0, 1.7e9, 1.7e9, ?, ?, 16, 1, 14, ?)",
                       -1, &st, nullptr);
    QDir().mkpath(quilo(QStringLiteral("image")));
    for (int i = 1; i <= notes; ++i) {
        const QByteArray title = QStringLiteral("Note %1").arg(i).toUtf8();
        const QByteArray text = textOf(i);
        const QString image = i % pictureEvery == 0 ? QStringLiteral("img_%1.jpg").arg(i) : QString();
        const QByteArray imageName = image.toUtf8();
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, title.constData(), int(title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, text.constData(), int(qMin<qsizetype>(text.size(), 90)), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, imageName.constData(), int(imageName.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
        QByteArray bytes;
        if (!image.isEmpty()) {
            bytes = picture(i);
            QFile f(quilo(QStringLiteral("image/")) + image);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
        }
        if (each)
            each(i, text, image, bytes);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    sqlite3_close(db);
    createSharedStore(&error);
}

} // namespace BackupCorpus
