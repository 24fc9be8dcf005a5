/*
 * Points DataHome at a fresh temporary folder for the object's lifetime, and makes output folders
 * for tests.
 */
#include "TempHome.h"

#include "platform/core/DataHome.h"

#include <QDir>

TempHome::TempHome()
{
    DataHome::init(dir_.path());
}

TempHome::~TempHome()
{
    // This runs before dir_ is destroyed, so DataHome has left the folder when it is removed.
    DataHome::init(QDir::tempPath() + QStringLiteral("/velvet-quilo-no-home"));
}

QString testOutputDir(const QString& sub)
{
    QString base = qEnvironmentVariable("VQ_TEST_OUTPUT");
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/velvet-quilo-test-output");
    const QString dir = base + QLatin1Char('/') + sub;
    QDir().mkpath(dir);
    return dir;
}
