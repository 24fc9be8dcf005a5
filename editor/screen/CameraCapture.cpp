#include "editor/screen/CameraCapture.h"

#include "platform/core/Strings.h"

#include <QCamera>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

class CameraOverlay : public QWidget {
public:
    CameraOverlay(QWidget* window, std::function<void(const QImage&)> done)
        : QWidget(window)
        , done_(std::move(done))
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::black);
        setPalette(pal);
        setGeometry(window->rect());

        view_ = new QLabel(this);
        view_->setAlignment(Qt::AlignCenter);
        auto* take = new QPushButton(LocalizedString(QStringLiteral("editor.camera.take")), this);
        auto* cancel = new QPushButton(LocalizedString(QStringLiteral("31_06")), this);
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
        connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            const QImage img = frame.toImage();
            if (!img.isNull())
                view_->setPixmap(QPixmap::fromImage(img.scaled(view_->size(), Qt::KeepAspectRatio)));
        });
        connect(capture_, &QImageCapture::imageCaptured, this, [this](int, const QImage& img) { finish(img); });
        connect(capture_, &QImageCapture::errorOccurred, this, [this] { finish(QImage()); });
        connect(camera_, &QCamera::errorOccurred, this, [this] { finish(QImage()); });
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

} // namespace

namespace CameraCapture {

bool available() { return !QMediaDevices::videoInputs().isEmpty(); }

void open(QWidget* window, std::function<void(const QImage&)> done)
{
    if (!window || !available()) {
        if (done)
            done(QImage());
        return;
    }
    new CameraOverlay(window, std::move(done));
}

} // namespace CameraCapture
