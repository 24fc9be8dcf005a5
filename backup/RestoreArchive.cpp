#include "backup/RestoreArchive.h"

#include "backup/BackupPaths.h"
#include "backup/NoteIndexXml.h"
#include "backup/RestoreBudget.h"
#include "platform/secrets/ServiceConfig.h"
#include "toolkit/text/XmlSafety.h"

#include <QFileInfo>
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

bool RestoreArchive::open(const QString& path, const QByteArray& filePassword)
{
    if (!zip_.open(path))
        return fail(Failure::ArchiveUnreadable, path);
    archiveBytes_ = QFileInfo(path).size();
    const qint64 largestRead = qMax(kMaxIndexBytes, qMax(kMaxTextBytes, kMaxPictureBytes));
    if (!RestoreBudget::admits(zip_.entries(), archiveBytes_, largestRead))
        return fail(Failure::TooLarge, QStringLiteral("%1 bytes unpacked from %2")
                                           .arg(RestoreBudget::declaredTotal(zip_.entries(), largestRead))
                                           .arg(archiveBytes_));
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
    if (!filePassword.isEmpty() && !passwords.contains(filePassword))
        passwords << filePassword;
    ZipStatus status = ZipStatus::WrongPassword;
    bool damaged = false;   // a password got past the check, yet the entry did not read
    for (const QByteArray& password : passwords) {
        zip_.setPassword(password);
        if (zip_.readEntry(indexName, &index_, RestoreBudget::readBound(zip_.entries(), indexName, kMaxIndexBytes)))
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
    QByteArray bytes;
    for (int idx : noteIdxs) {
        if (abort_.load())
            return fail(Failure::Stopped, {});
        if (texts_.contains(idx))
            continue;
        const QString name = QStringLiteral("text_%1.txt").arg(idx);
        if (!zip_.readEntry(name, &bytes, RestoreBudget::readBound(zip_.entries(), name, kMaxTextBytes))) {
            if (zip_.lastStatus() == ZipStatus::Missing)
                continue;
            return fail(Failure::ArchiveDamaged, name);   // damaged, or a text above the bound
        }
        texts_.insert(idx);
        bytes.clear();
    }
    return true;
}

std::optional<QString> RestoreArchive::text(int noteIdx)
{
    if (!texts_.contains(noteIdx))
        return QStringLiteral("");   // never null: an empty text is stored and found as ""
    const QString name = QStringLiteral("text_%1.txt").arg(noteIdx);
    QByteArray bytes;
    if (!zip_.readEntry(name, &bytes, RestoreBudget::readBound(zip_.entries(), name, kMaxTextBytes))) {
        fail(Failure::ArchiveDamaged, name);
        return std::nullopt;
    }
    const QString t = QString::fromUtf8(bytes);
    return t.isNull() ? QStringLiteral("") : t;
}

bool RestoreArchive::extractPictures(const QSet<QString>& names, const QString& tempDir)
{
    // What the pictures take on the disk, as their entries declare it (each
    // is unpacked to no more): refused before any is unpacked.
    qint64 pictureBytes = 0;
    for (const ZipEntryInfo& e : zip_.entries())
        if (names.contains(e.name))
            pictureBytes += qint64(qMin<quint64>(e.size, quint64(kMaxPictureBytes)));
    if (!RestoreBudget::fitsOnDisk(pictureBytes, tempDir, freeBytesForTesting_))
        return fail(Failure::NoSpace, QStringLiteral("%1 bytes of pictures").arg(pictureBytes));
    for (const QString& name : names) {
        if (abort_.load())
            return fail(Failure::Stopped, {});
        if (!BackupPaths::isPlainFileName(name) || safePackageEntryName(name) != name) {
            report_.skippedNames << name;
            continue;
        }
        if (zip_.extractEntry(name, tempDir + QLatin1Char('/') + name,
                              RestoreBudget::readBound(zip_.entries(), name, kMaxPictureBytes)))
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
