#pragma once
// Runs the curl command against a local test server and reports what came
// back: the status code, the body (written to a file, so binary bodies stay
// whole) and curl's own exit code. Only 127.0.0.1 / ::1 addresses are used.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct CurlResult {
    int exitCode = -1;   // curl's: 0 transfer done
    int status = 0;      // HTTP status; 0 when none arrived
    QByteArray body;
    QString stderrText;
};

// args are passed to curl after the fixed ones (silent, no proxy, status out).
// bodyFile: where the body goes (a temporary file when empty).
CurlResult runCurl(const QStringList& args, const QString& bodyFile = {});
