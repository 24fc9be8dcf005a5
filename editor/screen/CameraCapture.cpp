#include "editor/screen/CameraCapture.h"

#include "platform/core/Strings.h"
#include "platform/media/Media.h"
#include "platform/media/MediaBackend.h"
#include "platform/ui/AlertGate.h"

#include <QPointer>
#include <QWidget>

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
    QWidget* overlay = media->openCamera(window, LocalizedString(QStringLiteral("editor.camera.take")),
                                         LocalizedString(QStringLiteral("31_06")), std::move(done));
    // Its Take button puts a photo into the note: it goes behind the passcode
    // keypad with the app's other overlays, and comes back after the passcode.
    showOverlayWhenUnlocked(overlay, [o = QPointer<QWidget>(overlay)] {
        if (o) {
            o->show();
            o->raise();
        }
    });
}

} // namespace CameraCapture
