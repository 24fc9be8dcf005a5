#include "toolkit/text/PictureNames.h"

#include <QFile>
#include <QHash>

#include <mutex>

QString PictureNames::freePictureName(const QString& folder, const QString& prefix, qint64 seconds)
{
    // Where the last search of this folder and prefix ended in the same
    // second: a download stores thousands of pictures within a second or
    // two, and counting up from 1 each time would test every earlier name.
    struct Hint {
        qint64 seconds = 0;
        int n = 0;
    };
    static std::mutex mutex;
    static QHash<QString, Hint> hints;
    const QString key = folder + QLatin1Char('/') + prefix;
    int n = 0;
    {
        std::lock_guard lock(mutex);
        const auto it = hints.constFind(key);
        if (it != hints.cend() && it->seconds == seconds)
            n = it->n;
    }
    const auto nameOf = [&](int i) {
        return i == 0 ? prefix + QLatin1Char('_') + QString::number(seconds) + QStringLiteral(".jpg")
                      : prefix + QLatin1Char('_') + QString::number(seconds) + QLatin1Char('_') + QString::number(i)
                            + QStringLiteral(".jpg");
    };
    // The hint is only a start, and only while the name before it is still
    // there (a folder emptied meanwhile starts again from the first name); a
    // name is given only when its file is not there.
    if (n > 0 && !QFile::exists(folder + QLatin1Char('/') + nameOf(n - 1)))
        n = 0;
    while (QFile::exists(folder + QLatin1Char('/') + nameOf(n)))
        ++n;
    {
        std::lock_guard lock(mutex);
        if (hints.size() > 64)
            hints.clear();
        hints.insert(key, Hint{seconds, n});
    }
    return nameOf(n);
}
