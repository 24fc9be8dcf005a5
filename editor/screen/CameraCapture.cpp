#include "editor/screen/CameraCapture.h"

#include "platform/core/Strings.h"
#include "platform/media/Media.h"
#include "platform/media/MediaBackend.h"

namespace CameraCapture {

bool available()
{
    MediaBackend* media = Media::backend();
    return media && media->cameraAvailable();
}

void open(QWidget* window, std::function<void(const QImage&)> done)
{
    MediaBackend* media = Media::backend();
    if (!media) {
        if (done)
            done(QImage());
        return;
    }
    media->openCamera(window, LocalizedString(QStringLiteral("editor.camera.take")),
                      LocalizedString(QStringLiteral("31_06")), std::move(done));
}

} // namespace CameraCapture
