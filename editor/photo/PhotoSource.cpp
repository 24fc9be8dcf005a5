/*
 * Holds a list of photos by position and translates between stored picture names and files. A name
 * becomes a library address through imageUrl, and pathForUrl leads back to a file path only when
 * the prefix matches and the rest passes isPlainFileName.
 */
#include "editor/photo/PhotoSource.h"

MockPhoto::MockPhoto(const QString& url, const QString& smallUrl, const QSize& size, const QString& caption)
    : url_(url)
    , smallUrl_(smallUrl)
    , thumbUrl_(smallUrl)
    , size_(size)
    , caption_(caption)
{
}

QString MockPhoto::urlForVersion(int version) const
{
    switch (version) {
    case int(Version::Large):
    case int(Version::Medium): return url_;
    case int(Version::Small): return smallUrl_;
    case int(Version::Thumbnail): return thumbUrl_;
    default: return {};
    }
}

MockPhotoSource::MockPhotoSource(const QString& title, QList<std::shared_ptr<MockPhoto>> photos)
    : title_(title)
    , photos_(std::move(photos))
{
    // Each photo gets its position and a raw pointer back to this source, so that pointer is good
    // only while the source lives.
    for (int i = 0; i < photos_.size(); ++i) {
        photos_[i]->index_ = i;
        photos_[i]->source_ = this;
    }
}

std::shared_ptr<MockPhoto> MockPhotoSource::photoAtIndex(int index) const
{
    if (index < 0 || index >= photos_.size())
        return nullptr;
    return photos_[index];
}

namespace PhotoPaths {

namespace {
const QString kPrefix = QStringLiteral("library://QuiloFolder/image/");
}

QString imageUrl(const QString& fileName) { return kPrefix + fileName; }

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

std::optional<QString> pathForUrl(const QString& url, const QString& libraryDir)
{
    if (!url.startsWith(kPrefix))
        return std::nullopt;
    const QString name = url.mid(kPrefix.size());
    // The name is checked again here, as an address may not come from imageUrl: "a.jpg" passes,
    // "../a.jpg" and "b/a.jpg" give nothing.
    if (!isPlainFileName(name))
        return std::nullopt;
    return libraryDir + QStringLiteral("/QuiloFolder/image/") + name;
}

} // namespace PhotoPaths
