// The server's pure helpers: built into the library (its callers and tests)
// and into the serving module alike.

#include "platform/httpserver/HttpServer.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace HttpServerDetail {

// Differences are gathered over the full length instead of returning at the first one, so the time
// taken does not tell how many leading bytes matched.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString documentFile(const QString& root, const QString& requestPath)
{
    if (requestPath.contains(QChar(0)))
        return {};
    const QString rootPath = QFileInfo(root).canonicalFilePath();
    if (rootPath.isEmpty())
        return {};
    QString rel = requestPath;
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    if (rel.isEmpty())
        return {};
    // The closing slash matters: without it, a root of /srv/www would also let /srv/www2/a
    // through.
    const QString prefix = rootPath + QLatin1Char('/');
    // Resolves ".." on the text alone: with root /srv/www, "../x" becomes /srv/x and fails the
    // prefix test. Links are still unresolved here, so the test is repeated on the canonical path.
    const QString joined = QDir::cleanPath(prefix + rel);
    if (!joined.startsWith(prefix))
        return {};
    const QString real = QFileInfo(joined).canonicalFilePath();   // follows links
    if (real.isEmpty() || !real.startsWith(prefix) || !QFileInfo(real).isFile())
        return {};
    return real;
}

QString baseOfBrowserName(const QString& name)
{
    // A missing separator gives -1, so a name with neither is returned whole from index 0. For
    // C:\docs\a.txt the cut is 7 and a.txt remains.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(cut + 1);
}

QByteArray encodePath(const QString& path)
{
    return QUrl::toPercentEncoding(path, "/");
}

} // namespace HttpServerDetail
