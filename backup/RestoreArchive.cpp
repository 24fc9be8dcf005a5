#include "backup/RestoreArchive.h"

#include "backup/BackupPaths.h"
#include "backup/NoteIndexXml.h"
#include "backup/RestoreBudget.h"
#include "platform/secrets/ServiceConfig.h"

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
    path_ = path;
    filePassword_ = filePassword;
    if (!zip_.open(path))
        return fail(Failure::ArchiveUnreadable, path);
    const QString indexName = QStringLiteral("noteinfo.xml");
    if (zip_.declaredSize(indexName) < 0)
        return fail(Failure::IndexMissing, indexName);
    // Everything but the index lands on the disk: the texts in the store,
    // the pictures as files. Counted as declared, before anything is read.
    const qint64 landing = RestoreBudget::declaredTotal(zip_.entries(), qMax(kMaxTextBytes, kMaxPictureBytes), indexName);
    if (!RestoreBudget::fitsOnDisk(landing, BackupPaths::scratchFolder(), freeBytesForTesting_))
        return fail(Failure::NoSpace, QStringLiteral("%1 bytes of texts and pictures").arg(landing));
    return true;
}

namespace {

// UTF-8 in pieces of any split: a character cut at the end of a piece waits
// for the next one.
class Utf8Pieces {
public:
    QString decode(const char* data, qsizetype n)
    {
        const QByteArray bytes = held_.isEmpty() ? QByteArray::fromRawData(data, n) : held_ + QByteArray::fromRawData(data, n);
        qsizetype end = bytes.size();
        qsizetype lead = end - 1;
        while (lead >= 0 && end - lead <= 3 && (uchar(bytes[lead]) & 0xC0) == 0x80)
            --lead;
        if (lead >= 0) {
            const uchar c = uchar(bytes[lead]);
            const qsizetype needs = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (needs > end - lead)
                end = lead;
        }
        held_ = QByteArray(bytes.constData() + end, bytes.size() - end);   // a copy: the piece does not outlive this call
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless
                                                         | QStringDecoder::Flag::ConvertInitialBom);
        QString text = decoder.decode(QByteArrayView(bytes.constData(), end));
        error_ = error_ || decoder.hasError();
        return text;
    }
    // True when every byte was UTF-8 and no character was left cut.
    bool whole() const { return !error_ && held_.isEmpty(); }
    bool failed() const { return error_; }

private:
    QByteArray held_;
    bool error_ = false;
};

} // namespace

int RestoreArchive::readIndex(RestoreIndex* index, const NoteIndexXml::TagInfoFromNames& tagInfoFromNames)
{
    const QString indexName = QStringLiteral("noteinfo.xml");
    QList<QByteArray> passwords;
    passwords << ServiceConfig::backupPassword().toLatin1();
    if (!passwords.contains(ServiceConfig::defaultBackupPassword().toLatin1()))
        passwords << ServiceConfig::defaultBackupPassword().toLatin1();
    if (!filePassword_.isEmpty() && !passwords.contains(filePassword_))
        passwords << filePassword_;
    // One reading of the index through parser. False when the entry did not
    // read (lastStatus says why); a refused text is read on to its end all
    // the same: only its CRC tells a bad index from a password that passed
    // the check by chance.
    auto readWith = [&](RestoreXMLParser& parser, Utf8Pieces& utf8) {
        return zip_.readInto(indexName, RestoreBudget::readBound(zip_, indexName, kMaxIndexBytes),
                             [&](const char* data, qsizetype n) {
                                 if (abort_.load())
                                     return false;
                                 if (utf8.failed() || parser.problem() != RestoreXMLParser::Problem::None)
                                     return true;
                                 const QString piece = utf8.decode(data, n);
                                 if (!utf8.failed())
                                     parser.feed(piece);
                                 return true;
                             });
    };
    // The result of a reading that read: 0 with *index, else the failure.
    auto finished = [&](RestoreXMLParser& parser, const Utf8Pieces& utf8) {
        if (!utf8.whole()) {
            fail(Failure::IndexNotText, indexName);
            return 2;
        }
        if (parser.finish(index))
            return 0;
        switch (parser.problem()) {
        case RestoreXMLParser::Problem::Declaration:
            fail(Failure::IndexRefused, indexName);
            return 2;
        case RestoreXMLParser::Problem::BeyondLimits:
            fail(Failure::IndexBeyondLimits, indexName);
            return 2;
        case RestoreXMLParser::Problem::TooMuchInAll:
            fail(Failure::IndexTooLarge, QStringLiteral("%1: its folders and notes take more than %2 bytes")
                                             .arg(indexName)
                                             .arg(RestoreXMLParser::kMaxReadBytes));
            return 2;
        case RestoreXMLParser::Problem::TooManyNotes:
            fail(Failure::IndexTooManyNotes, QStringLiteral("%1: more than %2 notes")
                                                 .arg(indexName)
                                                 .arg(RestoreXMLParser::kMaxNotes));
            return 2;
        case RestoreXMLParser::Problem::TooManyFolders:
            fail(Failure::IndexTooManyFolders, QStringLiteral("%1: more than %2 folders")
                                                   .arg(indexName)
                                                   .arg(RestoreXMLParser::kMaxFolders));
            return 2;
        case RestoreXMLParser::Problem::TooManyTags:
            fail(Failure::IndexTooManyTags, QStringLiteral("%1: more than %2 different tags")
                                                .arg(indexName)
                                                .arg(RestoreXMLParser::kMaxTags));
            return 2;
        default:
            fail(Failure::IndexMalformed, indexName);
            return 1;
        }
    };
    ZipStatus status = ZipStatus::WrongPassword;
    bool damaged = false;   // a password got past the check, yet the entry did not read
    for (const QByteArray& password : passwords) {
        zip_.setPassword(password);
        // One reading keeps the items while they are compact, as every real
        // index's are; items far smaller than what they take are only
        // counted on, and read again once their counts are within bounds.
        // Nothing in the store changes before the counts are known.
        RestoreXMLParser parser(tagInfoFromNames, RestoreXMLParser::Keeps::ItemsWhileCompact);
        Utf8Pieces utf8;
        bool read = readWith(parser, utf8);
        if (read) {
            const int result = finished(parser, utf8);
            if (result != 0 || !parser.dropped())
                return result;
            *index = RestoreIndex();
            RestoreXMLParser again(tagInfoFromNames);
            Utf8Pieces utf8Again;
            read = readWith(again, utf8Again);
            if (read)
                return finished(again, utf8Again);
        }
        if (abort_.load()) {
            fail(Failure::Stopped, {});
            return 1;
        }
        status = zip_.lastStatus();
        damaged = damaged || status == ZipStatus::Damaged;
        if (status != ZipStatus::WrongPassword && status != ZipStatus::Damaged)
            break;
    }
    if (status == ZipStatus::WrongPassword && damaged)
        status = ZipStatus::Damaged;
    switch (status) {
    case ZipStatus::TooLarge: fail(Failure::IndexNotText, indexName); return 2;
    case ZipStatus::WrongPassword: fail(Failure::WrongPassword, path_); return 1;
    default: fail(Failure::ArchiveDamaged, indexName); return 1;
    }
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
        if (!zip_.readEntry(name, &bytes, RestoreBudget::readBound(zip_, name, kMaxTextBytes))) {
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
    if (!zip_.readEntry(name, &bytes, RestoreBudget::readBound(zip_, name, kMaxTextBytes))) {
        fail(Failure::ArchiveDamaged, name);
        return std::nullopt;
    }
    const QString t = QString::fromUtf8(bytes);
    return t.isNull() ? QStringLiteral("") : t;
}

bool RestoreArchive::extractPictures(const QHash<QString, int>& uses, const QString& tempDir)
{
    // What the pictures take on the disk, as their entries declare it (each
    // is unpacked to no more), once for every note naming it: refused before
    // any is unpacked.
    qint64 pictureBytes = 0;
    for (const ZipEntryInfo& e : zip_.entries()) {
        const auto use = uses.constFind(e.name);
        if (use != uses.constEnd())
            pictureBytes += qint64(qMin<quint64>(e.size, quint64(kMaxPictureBytes))) * qMax(1, use.value());
    }
    if (!RestoreBudget::fitsOnDisk(pictureBytes, tempDir, freeBytesForTesting_))
        return fail(Failure::NoSpace, QStringLiteral("%1 bytes of pictures").arg(pictureBytes));
    for (auto it = uses.constBegin(); it != uses.constEnd(); ++it) {
        const QString& name = it.key();
        if (abort_.load())
            return fail(Failure::Stopped, {});
        if (!BackupPaths::isPlainFileName(name) || safePackageEntryName(name) != name) {
            report_.skippedNames << name;
            continue;
        }
        if (zip_.extractEntry(name, tempDir + QLatin1Char('/') + name,
                              RestoreBudget::readBound(zip_, name, kMaxPictureBytes)))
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
