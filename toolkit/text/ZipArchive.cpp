#include "toolkit/text/ZipArchive.h"

#include <QFile>
#include <QRegularExpression>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstring>

ZipWriter::~ZipWriter()
{
    if (zip_)
        zipClose(static_cast<zipFile>(zip_), nullptr);
}

bool ZipWriter::create(const QString& path)
{
    if (zip_)
        return false;
    const QByteArray native = QFile::encodeName(path);
    zip_ = zipOpen64(native.constData(), APPEND_STATUS_CREATE);
    return zip_ != nullptr;
}

bool ZipWriter::addData(const QByteArray& data, const QString& entryName)
{
    if (!zip_ || entryName.isEmpty())
        return false;
    auto* zf = static_cast<zipFile>(zip_);
    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    const QByteArray name = entryName.toUtf8();
    // Bit 11 of the general purpose flags: the entry name is UTF-8.
    if (zipOpenNewFileInZip4_64(zf, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1 << 11, 0) != ZIP_OK)
        return false;
    bool ok = true;
    qsizetype off = 0;
    while (ok && off < data.size()) {
        const unsigned chunk = unsigned(qMin<qsizetype>(data.size() - off, 1 << 20));
        ok = zipWriteInFileInZip(zf, data.constData() + off, chunk) == ZIP_OK;
        off += chunk;
    }
    return zipCloseFileInZip(zf) == ZIP_OK && ok;
}

bool ZipWriter::addFile(const QString& filePath, const QString& entryName)
{
    QFile f(filePath);
    if (!zip_ || !f.open(QIODevice::ReadOnly))
        return false;
    return addData(f.readAll(), entryName);
}

bool ZipWriter::close()
{
    if (!zip_)
        return false;
    const int rc = zipClose(static_cast<zipFile>(zip_), nullptr);
    zip_ = nullptr;
    return rc == ZIP_OK;
}

ZipReader::~ZipReader()
{
    close();
}

bool ZipReader::open(const QString& path)
{
    close();
    const QByteArray native = QFile::encodeName(path);
    unz_ = unzOpen64(native.constData());
    return unz_ != nullptr;
}

void ZipReader::close()
{
    if (unz_)
        unzClose(static_cast<unzFile>(unz_));
    unz_ = nullptr;
}

QStringList ZipReader::entryNames() const
{
    QStringList names;
    if (!unz_)
        return names;
    auto* uf = static_cast<unzFile>(unz_);
    for (int rc = unzGoToFirstFile(uf); rc == UNZ_OK; rc = unzGoToNextFile(uf)) {
        char name[1024];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        names << QString::fromUtf8(name);
    }
    return names;
}

bool ZipReader::readEntry(const QString& entryName, QByteArray* out, qint64 maxBytes) const
{
    if (out)
        out->clear();
    if (!unz_ || !out || entryName.isEmpty())
        return false;
    auto* uf = static_cast<unzFile>(unz_);
    const QByteArray name = entryName.toUtf8();
    if (unzLocateFile(uf, name.constData(), 1) != UNZ_OK)
        return false;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    if (qint64(info.uncompressed_size) > maxBytes)
        return false;
    if (unzOpenCurrentFile(uf) != UNZ_OK)
        return false;
    QByteArray data;
    char buf[65536];
    bool ok = true;
    for (;;) {
        const int n = unzReadCurrentFile(uf, buf, sizeof buf);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // The header's size may lie; the bound holds for what is really inflated.
        if (data.size() + n > maxBytes) {
            ok = false;
            break;
        }
        data.append(buf, n);
    }
    // Reports a CRC mismatch once the whole entry has been read.
    if (unzCloseCurrentFile(uf) != UNZ_OK)
        ok = false;
    // A damaged stream can end early, and then minizip skips the CRC check.
    if (!ok || quint64(data.size()) != info.uncompressed_size)
        return false;
    *out = data;
    return true;
}

QString safePackageEntryName(const QString& name)
{
    QString n = name;
    while (n.startsWith(QLatin1String("./")))
        n.remove(0, 2);
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || n.contains(QLatin1Char('\\'))
        || n.contains(QChar(0)))
        return {};
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (scheme.match(n).hasMatch())
        return {};
    const QStringList parts = n.split(QLatin1Char('/'));
    for (const QString& p : parts) {
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String(".."))
            return {};
    }
    return n;
}
