#include "platform/defaults/UserDefaults.h"

#include "platform/core/DataHome.h"
#include "platform/core/IniGuard.h"
#include "platform/core/OwnerOnlyFile.h"
#include "platform/core/SettingsFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cmath>
#include <limits>

UserDefaults::UserDefaults() = default;
UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard()
{
    static UserDefaults store;
    return store;
}

namespace {

// QSettings accepts almost anything, so check the bytes ourselves: an INI file
// of ours is UTF-8 text without NUL bytes, made of [sections], key=value lines
// and blank lines.
bool looksLikeIni(const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        return false;
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return false;   // not valid UTF-8
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']'))
            continue;
        if (line.indexOf(u'=') > 0)
            continue;
        return false;
    }
    return true;
}

} // namespace

bool UserDefaults::open(const QString& pathIn)
{
    QMutexLocker lock(&mutex_);
    const QString path = pathIn.isEmpty()
        ? DataHome::preferences() + QStringLiteral("/velvet-quilo.ini") : pathIn;
    DataHome::ensureDir(QFileInfo(path).absolutePath());
    recovery_.clear();

    bool ok = true;
    QFile file(path);
    if (file.exists()) {
        bool readable = file.open(QIODevice::ReadOnly);
        const QByteArray bytes = readable ? file.readAll() : QByteArray();
        readable = readable && file.error() == QFileDevice::NoError;
        file.close();
        if (!readable || !looksLikeIni(bytes)) {
            const QString aside = IniGuard::asideName(path);
            QFile::rename(path, aside);
            recovery_ = QStringLiteral("The settings file could not be read; it was kept as %1 "
                                       "and the settings start from their defaults.").arg(aside);
            ok = false;
        }
    }
    // Lines that could hold an encoded value are taken out and the file kept aside;
    // our reader would leave them undecoded anyway.
    const IniGuard::Outcome guard = IniGuard::cleanFile(path);
    if (guard.kind == IniGuard::Outcome::SetAside) {
        recovery_ = QStringLiteral("The settings file could not be read; it was kept as %1 "
                                   "and the settings start from their defaults.").arg(guard.aside);
        ok = false;
    }
    if (guard.kind == IniGuard::Outcome::Refused) {
        // Neither cleaned nor moved: the settings live in memory for this run.
        recovery_ = QStringLiteral("The settings file could not be read; the settings start from their defaults.");
        settings_ = std::make_unique<QSettings>(QString(), QSettings::IniFormat);
        return false;
    }
    OwnerOnlyFile::restrict(path);   // a file from an older run may still be world-readable
    settings_ = std::make_unique<QSettings>(path, SettingsFormat::format());
    if (settings_->status() != QSettings::NoError && ok) {
        settings_->clear();
        ok = false;
    }
    return ok;
}

QString UserDefaults::path() const
{
    QMutexLocker lock(&mutex_);
    return settings_ ? settings_->fileName() : QString();
}

QString UserDefaults::recoveryMessage() const
{
    QMutexLocker lock(&mutex_);
    return recovery_;
}

QVariant UserDefaults::value(const QString& key) const
{
    QMutexLocker lock(&mutex_);
    if (!settings_)
        return {};
    return settings_->value(key);
}

bool UserDefaults::hasKey(const QString& key) const
{
    QMutexLocker lock(&mutex_);
    return settings_ && settings_->contains(key);
}

int UserDefaults::integerForKey(const QString& key) const
{
    const QVariant v = value(key);
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (ok)
        return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max() ? int(n) : 0;
    const QString s = v.toString().trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    // Text as the file may hold it ("3.", "1e3"): whole part when it is an
    // int, else the default, as for a missing key.
    const double d = s.toDouble(&ok);
    if (!ok || !std::isfinite(d) || d < double(std::numeric_limits<int>::min())
        || d >= double(std::numeric_limits<int>::max()) + 1.0)
        return 0;
    return int(d);
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant v = value(key);
    const QString s = v.toString().trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
        return true;
    return s.toLongLong() != 0;
}

double UserDefaults::doubleForKey(const QString& key) const
{
    return value(key).toString().toDouble();
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return QString();
    return v.toString();
}

void UserDefaults::setInteger(const QString& key, int value)
{
    QMutexLocker lock(&mutex_);
    put(key, value);
}

void UserDefaults::setBool(const QString& key, bool value)
{
    QMutexLocker lock(&mutex_);
    put(key, value);
}

void UserDefaults::setDouble(const QString& key, double value)
{
    QMutexLocker lock(&mutex_);
    // Full precision as text, so that a sync time survives the round trip.
    put(key, QString::number(value, 'g', 17));
}

void UserDefaults::setString(const QString& key, const QString& value)
{
    QMutexLocker lock(&mutex_);
    put(key, value.isNull() ? QString(QLatin1String("")) : value);
}

void UserDefaults::put(const QString& key, const QVariant& value)
{
    if (!settings_)
        return;
    // A value the file already holds is not set again: any set makes the next
    // synchronize rewrite the whole file and wait for the disk twice.
    if (settings_->contains(key)) {
        const QVariant stored = settings_->value(key);
        // Compared as the file writes them; a value the file reads as a list
        // (unquoted commas, written by hand) is always set again.
        if ((stored.typeId() == QMetaType::QString || stored.typeId() == value.typeId())
            && stored.toString() == value.toString())
            return;
    }
    settings_->setValue(key, value);
}

void UserDefaults::removeKey(const QString& key)
{
    QMutexLocker lock(&mutex_);
    if (settings_)
        settings_->remove(key);
}

bool UserDefaults::synchronize()
{
    QMutexLocker lock(&mutex_);
    if (!settings_)
        return false;
    // QSettings keeps its first error for as long as it lives: after one,
    // this write is told by an object of its own.
    if (settings_->status() != QSettings::NoError)
        renew();
    settings_->sync();
    // The file holds the passcode: owner-only, like its folder.
    OwnerOnlyFile::restrict(settings_->fileName());
    return settings_->status() == QSettings::NoError;
}

void UserDefaults::revertToFile(const QStringList& keys)
{
    QMutexLocker lock(&mutex_);
    if (!settings_ || settings_->fileName().isEmpty())
        return;
    // The file's bytes, not another settings object on it: that one would
    // share the values this one holds unwritten.
    QFile file(settings_->fileName());
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QSettings::SettingsMap onFile = SettingsFormat::read(bytes);
    for (const QString& key : keys) {
        const auto it = onFile.constFind(key);
        if (it == onFile.cend() || !it.value().isValid())
            settings_->remove(key);
        else
            put(key, it.value());
    }
}

void UserDefaults::renew()
{
    const QString path = settings_->fileName();
    if (path.isEmpty())
        return;   // the settings live in memory only: nothing is written
    // The values the file did not take go with it (made on the same file, it
    // writes them as it reads the file: that write is this one).
    QSettings::SettingsMap held;
    for (const QString& key : settings_->allKeys())
        held.insert(key, settings_->value(key));
    auto fresh = std::make_unique<QSettings>(path, SettingsFormat::format());
    // Made on the thread that writes (maybe a worker's): it lives where the old one did.
    fresh->moveToThread(settings_->thread());
    for (const QString& key : fresh->allKeys()) {
        if (!held.contains(key))
            fresh->remove(key);
    }
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (!fresh->contains(it.key()) || fresh->value(it.key()).toString() != it.value().toString())
            fresh->setValue(it.key(), it.value());
    }
    settings_ = std::move(fresh);
}
