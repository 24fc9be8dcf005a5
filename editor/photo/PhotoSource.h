#pragma once
// What the viewer shows: one photo per picture of a note, addressed by
// "library://" URLs below the data home's Library folder, in a source that
// answers count, photo at a position and title. Only plain file names inside
// the picture folder are ever turned into paths.
#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

class MockPhotoSource;

class MockPhoto {
public:
    static constexpr int kNoIndex = std::numeric_limits<std::int32_t>::max();
    enum class Version { Large = 1, Medium = 2, Small = 3, Thumbnail = 4 };

    MockPhoto(const QString& url, const QString& smallUrl, const QSize& size, const QString& caption = {});

    // The address of a version: full for large and medium, small, thumbnail; empty otherwise.
    QString urlForVersion(int version) const;
    QSize size() const { return size_; }
    QString caption() const { return caption_; }
    // Position in its source; kNoIndex until a source takes the photo.
    int index() const { return index_; }
    const MockPhotoSource* photoSource() const { return source_; }

private:
    friend class MockPhotoSource;
    QString url_;
    QString smallUrl_;
    QString thumbUrl_;
    QSize size_;
    QString caption_;
    int index_ = kNoIndex;
    const MockPhotoSource* source_ = nullptr;
};

class MockPhotoSource {
public:
    // The viewer's source: loaded at once (type 0).
    MockPhotoSource(const QString& title, QList<std::shared_ptr<MockPhoto>> photos);

    QString title() const { return title_; }
    int numberOfPhotos() const { return int(photos_.size()); }
    int maxPhotoIndex() const { return numberOfPhotos() - 1; }
    // The photo at a position; null outside 0..count - 1.
    std::shared_ptr<MockPhoto> photoAtIndex(int index) const;
    bool isLoaded() const { return true; }
    bool isLoading() const { return false; }

private:
    QString title_;
    QList<std::shared_ptr<MockPhoto>> photos_;
};

namespace PhotoPaths {

// "library://QuiloFolder/image/<name>".
QString imageUrl(const QString& fileName);

// True for a stored name that is a plain file name: not empty, no "/" or
// "\\", no NUL, not starting with ".".
bool isPlainFileName(const QString& name);

// The file a "library://QuiloFolder/image/<name>" address stands for, under
// libraryDir; nothing for another address or a name that is not plain.
std::optional<QString> pathForUrl(const QString& url, const QString& libraryDir);

} // namespace PhotoPaths
