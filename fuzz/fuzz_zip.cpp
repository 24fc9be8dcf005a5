// A received zip package or backup archive: every entry name checked and
// every entry read within a bound, with and without a password.

#include "FuzzSupport.h"

#include "toolkit/text/ZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::init();
    ZipReader zip;
    if (!zip.open(fuzz::scratchFile(data, size, QStringLiteral("package.zip"))))
        return 0;
    for (const QString& name : zip.entryNames()) {
        (void)safePackageEntryName(name);
        QByteArray bytes;
        (void)zip.readEntry(name, &bytes, 1024 * 1024);
    }
    // Encrypted entries go through the cipher and the check byte.
    zip.setPassword("quilo4backup27");
    for (const QString& name : zip.entryNames()) {
        QByteArray bytes;
        (void)zip.readEntry(name, &bytes, 1024 * 1024);
    }
    return 0;
}
