#include "platform/core/Strings.h"

#include <QDir>
#include <QResource>
#include <QHash>
#include <QMutex>

namespace {

QMutex g_mutex;
QHash<QString, QString> g_table;
bool g_loaded = false;

QString unescape(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            const QChar c = s[++i];
            out += c == u'n' ? QChar(u'\n') : c == u't' ? QChar(u'\t') : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

void parseInto(const QString& text, QHash<QString, QString>& table)
{
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        table.insert(line.left(eq).trimmed().toString(), unescape(line.mid(eq + 1).trimmed()));
    }
}

// The tables are resources, read without a QFile: the start reads them on a
// thread of its own before the application object exists, where a QObject
// would make that thread Qt's main thread.
void parseFile(const QString& path, QHash<QString, QString>& table)
{
    const QResource resource(path);
    if (resource.isValid())
        parseInto(QString::fromUtf8(resource.uncompressedData()), table);
}

// The main table, then one file per screen area under en/, in name order.
void readDefault(QHash<QString, QString>& table)
{
    // Room for the whole table at once: growing it rehashes every key so far.
    table.reserve(1024);
    parseFile(QStringLiteral(":/strings/en.strings"), table);
    // Names matched by hand: a name filter compiles a pattern for the listing.
    const QDir areas(QStringLiteral(":/strings/en"));
    for (const QString& name : areas.entryList(QDir::Files, QDir::Name)) {
        if (name.endsWith(QLatin1String(".strings")))
            parseFile(areas.filePath(name), table);
    }
}

void loadDefaultLocked()
{
    g_table.clear();
    readDefault(g_table);
    g_loaded = true;
}

} // namespace

QString LocalizedString(const QString& key)
{
    QMutexLocker lock(&g_mutex);
    if (!g_loaded)
        loadDefaultLocked();
    const auto it = g_table.constFind(key);
    return it == g_table.constEnd() ? key : *it;
}

QString LocalizedCountString(const QString& key, int count)
{
    if (count == 0 || count == 1) {
        const QString form = key + (count == 1 ? QStringLiteral("_one") : QStringLiteral("_zero"));
        const QString text = LocalizedString(form);
        if (text != form)
            return text;
    }
    return LocalizedString(key);
}

namespace Strings {

void loadFrom(const QString& tableText)
{
    QMutexLocker lock(&g_mutex);
    g_table.clear();
    parseInto(tableText, g_table);
    g_loaded = true;
}

void loadDefault()
{
    QMutexLocker lock(&g_mutex);
    loadDefaultLocked();
}

void preload()
{
    // Read under the lock: a text asked for meanwhile waits for the rest of
    // this read, which is never longer than reading the whole table again.
    QMutexLocker lock(&g_mutex);
    if (!g_loaded)
        loadDefaultLocked();
}

} // namespace Strings
