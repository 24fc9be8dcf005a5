/*
 * Checks that a path holds a WAV file, then plays it through the media backend. The backend's
 * sound is made by the first play and kept for later ones, so stop before any play does nothing.
 */
#include "toolkit/controls/services/SoundEffect.h"

#include "platform/media/Media.h"
#include "platform/media/MediaBackend.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

bool isWaveFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    // Bytes 4 to 7 hold the RIFF size, which differs from file to file and is not compared.
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

QUrl urlOf(const QString& path)
{
    // ":/sounds/a.wav" becomes "qrc:/sounds/a.wav", the URL form of a resource path.
    if (path.startsWith(QLatin1String(":/")))
        return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

} // namespace

std::unique_ptr<SoundEffect> SoundEffect::create(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir() || !isWaveFile(path))
        return nullptr;
    return std::unique_ptr<SoundEffect>(new SoundEffect(path));
}

QString SoundEffect::builtinSoundPath(const QString& soundName)
{
    QString base = soundName.section(QLatin1Char('/'), -1);
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is part of the name, not the start of an extension.
    if (dot > 0)
        base.truncate(dot);
    const QString path = QStringLiteral(":/sounds/%1.wav").arg(base);
    return QFile::exists(path) ? path : QString();
}

SoundEffect::SoundEffect(const QString& path)
    : path_(path)
{
}

// Defaulted here because the header only declares MediaSound, and unique_ptr needs the full type
// to delete it.
SoundEffect::~SoundEffect() = default;

void SoundEffect::play()
{
    // The audio output (and the media module) is opened on first use only,
    // so that loading sounds costs nothing where none is ever played.
    if (!effect_) {
        MediaBackend* media = Media::backend();
        if (!media)
            return;   // silent, as without an audio device
        effect_ = media->sound(urlOf(path_));
    }
    effect_->play();
}

void SoundEffect::stop()
{
    if (effect_)
        effect_->stop();
}
