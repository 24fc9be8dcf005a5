// The media module: sounds and the camera on Qt Multimedia, behind
// MediaBackend. Links Qt only, so that nothing of the program's own state is
// duplicated in it.

#include "platform/media/MediaBackend.h"

#include <QCamera>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QSoundEffect>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

namespace {

// Holds its QSoundEffect by value, so the effect lives exactly as long as the MediaSound that
// openers of a sound hold.
class Sound : public MediaSound {
public:
    explicit Sound(const QUrl& source) { effect_.setSource(source); }
    void play() override { effect_.play(); }
    void stop() override { effect_.stop(); }

private:
    QSoundEffect effect_;
};

// A black panel laid over the window with a live picture and two buttons. Cancel, a taken picture,
// a capture error and a camera error all end in finish(), which hands over the image or a null
// one. Destroying the overlay with its window does not run done_.
class CameraOverlay : public QWidget {
public:
    CameraOverlay(QWidget* window, const QString& takeText, const QString& cancelText,
                  std::function<void(const QImage&)> done)
        : QWidget(window)
        , done_(std::move(done))
    {
        // The close() in finish() also disposes of the overlay, and of the camera, capture and
        // sink as its children. A pointer from openCamera() must not be used after that.
        setAttribute(Qt::WA_DeleteOnClose);
        // A child widget paints no background of its own by default; without this the window's
        // content would show around the picture.
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::black);
        setPalette(pal);
        // A child is placed in its parent's coordinates, hence rect() and not geometry().
        setGeometry(window->rect());

        view_ = new QLabel(this);
        view_->setAlignment(Qt::AlignCenter);
        auto* take = new QPushButton(takeText, this);
        auto* cancel = new QPushButton(cancelText, this);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(cancel);
        buttons->addStretch();
        buttons->addWidget(take);
        auto* box = new QVBoxLayout(this);
        box->addWidget(view_, 1);
        box->addLayout(buttons);

        camera_ = new QCamera(QMediaDevices::defaultVideoInput(), this);
        capture_ = new QImageCapture(this);
        sink_ = new QVideoSink(this);
        session_.setCamera(camera_);
        session_.setImageCapture(capture_);
        session_.setVideoSink(sink_);
        // Frames are scaled to fit the label with their proportions kept: 1280x720 in a 640x640
        // label becomes 640x360. A frame that cannot be converted is skipped, so the last picture
        // stays.
        connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            const QImage img = frame.toImage();
            if (!img.isNull())
                view_->setPixmap(QPixmap::fromImage(img.scaled(view_->size(), Qt::KeepAspectRatio)));
        });
        connect(capture_, &QImageCapture::imageCaptured, this, [this](int, const QImage& img) { finish(img); });
        connect(capture_, &QImageCapture::errorOccurred, this, [this] { finish(QImage()); });
        connect(camera_, &QCamera::errorOccurred, this, [this] { finish(QImage()); });
        // A press before the camera is ready does nothing and can be repeated. Calling capture()
        // then would raise an error, and that would close the overlay.
        connect(take, &QPushButton::clicked, this, [this] {
            if (capture_->isReadyForCapture())
                capture_->capture();
        });
        connect(cancel, &QPushButton::clicked, this, [this] { finish(QImage()); });
        camera_->start();
        show();
        raise();
    }

private:
    // The flag is set before anything else runs, so a late error or a second click cannot report
    // twice. The camera stops before done_ gets the image.
    void finish(const QImage& img)
    {
        if (finished_)
            return;
        finished_ = true;
        camera_->stop();
        if (done_)
            done_(img);
        close();
    }

    std::function<void(const QImage&)> done_;
    QLabel* view_ = nullptr;
    QCamera* camera_ = nullptr;
    QImageCapture* capture_ = nullptr;
    QVideoSink* sink_ = nullptr;
    QMediaCaptureSession session_;
    bool finished_ = false;
};

class Backend : public MediaBackend {
public:
    std::unique_ptr<MediaSound> sound(const QUrl& source) override { return std::make_unique<Sound>(source); }
    bool cameraAvailable() override { return !QMediaDevices::videoInputs().isEmpty(); }
    QWidget* openCamera(QWidget* window, const QString& takeText, const QString& cancelText,
                        std::function<void(const QImage&)> done) override
    {
        // Here done runs before this function returns, so the caller must be ready for it before
        // it has the result. Otherwise the overlay belongs to the window and deletes itself on
        // closing.
        if (!window || !cameraAvailable()) {
            if (done)
                done(QImage());
            return nullptr;
        }
        return new CameraOverlay(window, takeText, cancelText, std::move(done));
    }
};

} // namespace

// C linkage keeps the symbol name unmangled, so it can be looked up by that name. The backend is
// built at the first call and stays owned by the module: callers must not delete it.
extern "C" Q_DECL_EXPORT MediaBackend* vq_media_backend()
{
    static Backend backend;
    return &backend;
}
