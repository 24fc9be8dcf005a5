#pragma once
// What the program asks of audio and video: a short sound, and a photo from
// the camera. Implemented by a module loaded on first use (Media.h), so that
// the multimedia libraries (sound server, codecs) load only when wanted.
// Both sides are built together: plain C++ types cross the boundary.

#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

class MediaSound {
public:
    virtual ~MediaSound() = default;
    virtual void play() = 0;
    virtual void stop() = 0;
};

class MediaBackend {
public:
    virtual ~MediaBackend() = default;
    // A sound of a WAV file or "qrc:" resource; silent without an audio device.
    virtual std::unique_ptr<MediaSound> sound(const QUrl& source) = 0;
    // A video input exists.
    virtual bool cameraAvailable() = 0;
    // The live picture full window over `window`, with its two buttons; done
    // runs once with the photo, or a null image when cancelled or failed.
    // Returns the overlay shown (it closes itself once done has run), or null
    // when done already ran (no window, no camera).
    virtual QWidget* openCamera(QWidget* window, const QString& takeText, const QString& cancelText,
                                std::function<void(const QImage&)> done) = 0;
};

// The module's one entry point.
using MediaBackendEntry = MediaBackend* (*)();
inline constexpr const char* kMediaBackendEntry = "vq_media_backend";
