/*
 * Builds a curl command line, runs it to its end and gathers status, body and errors into one
 * CurlResult.
 */
#include "Curl.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

CurlResult runCurl(const QStringList& args, const QString& bodyFile)
{
    QTemporaryDir dir;
    const QString out = bodyFile.isEmpty() ? dir.filePath(QStringLiteral("body")) : bodyFile;
    QProcess p;
    QStringList all{QStringLiteral("-sS"), QStringLiteral("--noproxy"), QStringLiteral("*"),
                    QStringLiteral("-o"), out, QStringLiteral("-w"), QStringLiteral("%{http_code}"),
                    QStringLiteral("--max-time"), QStringLiteral("120")};
    all << args;
    p.start(QStringLiteral("curl"), all);
    // Longer than curl's own limit of 120 seconds, so curl normally gives up first and reports
    // why.
    p.waitForFinished(180000);
    CurlResult r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.status = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toInt();
    r.stderrText = QString::fromLocal8Bit(p.readAllStandardError());
    QFile f(out);
    // A caller's file of 16 MiB (16777216 bytes) or more stays on disk only, leaving body empty.
    if (f.open(QIODevice::ReadOnly) && (bodyFile.isEmpty() || f.size() < (qint64(1) << 24)))
        r.body = f.readAll();
    return r;
}
