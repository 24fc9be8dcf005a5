// The camera's screen, open over the window when the passcode keypad comes:
// it goes behind the keypad, its Take button out of reach, and comes back
// after the passcode as it was, unless it ended meanwhile.

#include "editor/screen/CameraCapture.h"
#include "platform/media/Media.h"
#include "platform/media/MediaBackend.h"
#include "platform/ui/AlertGate.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A camera over the window, as the media module's: a full-window widget
// with a Take button that answers with a photo and closes.
class CameraStandIn : public MediaBackend {
public:
    std::unique_ptr<MediaSound> sound(const QUrl&) override { return nullptr; }
    bool cameraAvailable() override { return true; }
    QWidget* openCamera(QWidget* window, const QString& takeText, const QString&,
                        std::function<void(const QImage&)> done) override
    {
        // Deleted when closed, which clears the QPointers below. That is how the test tells an
        // ended camera from a hidden one.
        auto* overlay = new QWidget(window);
        overlay->setAttribute(Qt::WA_DeleteOnClose);
        overlay->setGeometry(window->rect());
        take = new QPushButton(takeText, overlay);
        take->setGeometry(400, 600, 200, 60);
        // The photo is handed over before the overlay closes. Closing only schedules the deletion,
        // so the overlay and this lambda last until the click has been handled.
        QObject::connect(take, &QPushButton::clicked, overlay, [overlay, done] {
            QImage photo(4, 4, QImage::Format_RGB32);
            photo.fill(Qt::red);
            done(photo);
            overlay->close();
        });
        overlay->show();
        overlay->raise();
        camera = overlay;
        return overlay;
    }
    QPointer<QWidget> camera;
    QPointer<QPushButton> take;
};

// Covers the whole window, so while it is on top a press anywhere in the window is counted here.
class KeypadStandIn : public QWidget {
public:
    explicit KeypadStandIn(QWidget* parent) : QWidget(parent)
    {
        setGeometry(parent->rect());
        setFocusPolicy(Qt::StrongFocus);
    }
    int presses = 0;

protected:
    // The base handler is not called: it would ignore the event and pass the press on to the
    // window behind.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

enum class Meanwhile { Nothing, CameraEnded };

class CameraUnderLock : public ::testing::TestWithParam<Meanwhile> {
protected:
    void SetUp() override
    {
        Media::replaceForTesting(&media);
        window.resize(1024, 768);
        window.show();
        // Clicks are sent to the native window handle, so the window has to be on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // The camera goes before the lock is cleared, so clearing it finds no camera to bring
        // back. If it has already ended, the pointer is null and the delete does nothing.
        delete media.camera;
        setAppLockedBy(nullptr);
        Media::restore();
        QCoreApplication::processEvents();
    }
    // Clicks a point of the window instead of the button itself, so Qt's own hit test decides who
    // gets the press: the keypad while it is on top, the button otherwise.
    void pressTakeWhereItIs()
    {
        const QPoint at = media.take->mapTo(&window, media.take->rect().center());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    CameraStandIn media;
    QWidget window;
};

} // namespace

TEST_P(CameraUnderLock, GoesBehindTheKeypadAndComesBackAfter)
{
    int photos = 0;
    CameraCapture::open(&window, [&photos](const QImage& photo) { photos += photo.isNull() ? 0 : 1; });
    ASSERT_TRUE(media.camera && media.camera->isVisible());

    auto* keypad = new KeypadStandIn(&window);
    setAppLockedBy(keypad);
    keypad->show();
    keypad->raise();
    EXPECT_FALSE(media.camera->isVisible()) << "the camera shows over the keypad";
    pressTakeWhereItIs();
    EXPECT_EQ(photos, 0) << "a photo was taken over the keypad";
    EXPECT_EQ(keypad->presses, 1) << "the press did not reach the keypad";

    if (GetParam() == Meanwhile::CameraEnded)
        media.camera->close();   // its camera failed while hidden
    QCoreApplication::processEvents();
    // processEvents alone can leave a deferred deletion waiting when it was posted outside an
    // event loop. Sending it here makes sure a closed camera is gone before the keypad is.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The lock is not cleared by hand: the end of the keypad widget must be enough to bring the
    // camera back.
    delete keypad;
    QCoreApplication::processEvents();

    if (GetParam() == Meanwhile::CameraEnded) {
        EXPECT_TRUE(media.camera.isNull()) << "an ended camera came back";
        return;
    }
    ASSERT_TRUE(media.camera && media.camera->isVisible()) << "the camera did not come back after the passcode";
    pressTakeWhereItIs();
    EXPECT_EQ(photos, 1);
}

INSTANTIATE_TEST_SUITE_P(Each, CameraUnderLock, ::testing::Values(Meanwhile::Nothing, Meanwhile::CameraEnded),
                         [](const ::testing::TestParamInfo<Meanwhile>& info) {
                             return std::string(info.param == Meanwhile::Nothing ? "Unlocked" : "EndedWhileLocked");
                         });
