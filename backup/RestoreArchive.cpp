#include "backup/RestoreArchive.h"

#include "backup/BackupPaths.h"
#include "backup/NoteIndexXml.h"
#include "platform/secrets/ServiceConfig.h"
#include "toolkit/text/XmlSafety.h"

#include <QStringDecoder>

namespace {
using Failure = BackupReport::Failure;
}

bool RestoreArchive::fail(Failure failure, const QString& detail)
{
    report_.failure = failure;
    report_.detail = detail;
    return false;
}

bool RestoreArchive::open(const QString& path)
{
    if (!zip_.open(path))
        return fail(Failure::ArchiveUnreadable, path);
    const QString indexName = QStringLiteral("noteinfo.xml");
    bool hasIndex = false;
    for (const ZipEntryInfo& e : zip_.entries())
        hasIndex = hasIndex || e.name == indexName;
    if (!hasIndex)
        return fail(Failure::IndexMissing, indexName);

    QList<QByteArray> passwords;
    passwords << ServiceConfig::backupPassword().toLatin1();
    if (!passwords.contains(ServiceConfig::defaultBackupPassword().toLatin1()))
        passwords << ServiceConfig::defaultBackupPassword().toLatin1();
    ZipStatus status = ZipStatus::WrongPassword;
    bool damaged = false;   // a password got past the check, yet the entry did not read
    for (const QByteArray& password : passwords) {
        zip_.setPassword(password);
        if (zip_.readEntry(indexName, &index_, kMaxIndexBytes))
            return true;
        status = zip_.lastStatus();
        damaged = damaged || status == ZipStatus::Damaged;
        if (status != ZipStatus::WrongPassword && status != ZipStatus::Damaged)
            break;
    }
    if (status == ZipStatus::WrongPassword && damaged)
        status = ZipStatus::Damaged;
    switch (status) {
    case ZipStatus::TooLarge: return fail(Failure::IndexNotText, indexName);
    case ZipStatus::WrongPassword: return fail(Failure::WrongPassword, path);
    default: return fail(Failure::ArchiveDamaged, indexName);
    }
}

int RestoreArchive::readIndex(QString* xml)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(index_);
    if (decoder.hasError()) {
        fail(Failure::IndexNotText, QStringLiteral("noteinfo.xml"));
        return 2;
    }
    index_.clear();
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // A DTD or an entity declaration is never ours: refused, not expanded.
    if (text.contains(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("<!ENTITY"), Qt::CaseInsensitive)) {
        fail(Failure::IndexRefused, QStringLiteral("noteinfo.xml"));
        return 2;
    }
    text = NoteIndexXml::escapeBareAmpersands(text);
    if (!vqtext::isSafeXmlContent(text, false)) {
        fail(Failure::IndexMalformed, QStringLiteral("noteinfo.xml"));
        return 1;
    }
    *xml = text;
    return 0;
}

bool RestoreArchive::readTexts(const QList<int>& noteIdxs)
{
    texts_.clear();
    for (int idx : noteIdxs) {
        if (abort_.load())
            return fail(Failure::Stopped, {});
        if (texts_.contains(idx))
            continue;
        const QString name = QStringLiteral("text_%1.txt").arg(idx);
        QByteArray bytes;
        if (!zip_.readEntry(name, &bytes, kMaxTextBytes)) {
            if (zip_.lastStatus() == ZipStatus::Missing) {
                texts_.insert(idx, QByteArray());
                continue;
            }
            return fail(Failure::ArchiveDamaged, name);   // damaged, or a text above the bound
        }
        texts_.insert(idx, bytes);
    }
    return true;
}

QString RestoreArchive::text(int noteIdx) const
{
    const QString t = QString::fromUtf8(texts_.value(noteIdx));
    return t.isNull() ? QStringLiteral("") : t;   // never null: an empty text is stored and found as ""

}

bool RestoreArchive::extractPictures(const QSet<QString>& names, const QString& tempDir)
{
    for (const QString& name : names) {
        if (abort_.load())
            return fail(Failure::Stopped, {});
        if (!BackupPaths::isPlainFileName(name) || safePackageEntryName(name) != name) {
            report_.skippedNames << name;
            continue;
        }
        if (zip_.extractEntry(name, tempDir + QLatin1Char('/') + name, kMaxPictureBytes))
            continue;
        switch (zip_.lastStatus()) {
        case ZipStatus::Missing:
        case ZipStatus::TooLarge:
            report_.skippedNames << name;
            continue;
        case ZipStatus::WriteFailed:
            return fail(Failure::StoreWriteFailed, name);
        default:
            return fail(Failure::ArchiveDamaged, name);
        }
    }
    return true;
}
