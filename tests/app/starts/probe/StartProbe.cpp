// The application started exactly as the program starts it (AppMain), then,
// once its main view is up, a click and a key on its window as the window
// system hands them over, and the window closed as its close button closes it.
// "start-probe: window up" on stderr: the main view came up in a shown window.
// The exit status tells what arrived:
//   0  the click and the key reached the window's widgets, and nothing made a
//      QObject on another thread before the application object existed
//   3  the click did not arrive      4  the key did not arrive
//   5  a QObject was made early on another thread
//   6  the main view never came up   (others: the application's own status)
// Qt's warnings go to stderr as usual: the test reads them.

#include "app/QuiloHDAppDelegate.h"
#include "app/assembly/AppMain.h"
#include "platform/ui/InterfaceWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <cstdio>
#include <thread>

// Qt's hook table (qhooks_p.h): entry 3 is called for every QObject made.
extern "C" Q_DECL_IMPORT quintptr qtHookData[];

namespace {

constexpr int kAddQObjectHook = 3;
constexpr int kMainViewWaitMs = 20000;

std::thread::id gMainThread;
std::atomic<int> gEarlyForeignObjects{0};

void objectMade(QObject*)
{
    if (!QCoreApplication::instance() && std::this_thread::get_id() != gMainThread)
        ++gEarlyForeignObjects;
}

// Counts the presses that reach a widget (the window's own, or one it shows
// in its scene).
class PressCounter : public QObject {
public:
    int clicks = 0;
    int keys = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched->isWidgetType()) {
            if (event->type() == QEvent::MouseButtonPress)
                ++clicks;
            else if (event->type() == QEvent::KeyPress)
                ++keys;
        }
        return false;
    }
};

int gVerdict = 0;

void probe(QuiloHDAppDelegate& delegate)
{
    auto* poll = new QTimer(qApp);
    auto* waited = new QElapsedTimer;
    waited->start();
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, qApp, [&delegate, poll, waited] {
        InterfaceWindow* window = delegate.mainWindow();
        const bool up = window && window->windowHandle() && window->windowHandle()->isExposed()
            && delegate.steps().contains(QStringLiteral("showMainView"));
        if (!up) {
            if (waited->elapsed() > kMainViewWaitMs) {
                gVerdict = 6;
                poll->stop();
                QCoreApplication::exit(6);
            }
            return;
        }
        poll->stop();
        std::fputs("start-probe: window up\n", stderr);
        QWindow* handle = window->windowHandle();
        PressCounter counter;
        qApp->installEventFilter(&counter);
        // Through the window system's entry, as a real pointer and keyboard.
        QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(handle->width() / 2, handle->height() / 2));
        QTest::keyClick(handle, Qt::Key_Down);
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&counter);
        if (gEarlyForeignObjects.load() > 0)
            gVerdict = 5;
        else if (counter.clicks == 0)
            gVerdict = 3;
        else if (counter.keys == 0)
            gVerdict = 4;
        // The close button: the window system's close event.
        QCoreApplication::postEvent(handle, new QCloseEvent);
    });
    poll->start();
}

} // namespace

int main(int argc, char** argv)
{
    gMainThread = std::this_thread::get_id();
    qtHookData[kAddQObjectHook] = reinterpret_cast<quintptr>(&objectMade);
    const int status = AppMain::run(argc, argv, probe);
    if (gVerdict != 0)
        return gVerdict;
    return status;
}
