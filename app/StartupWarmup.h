#pragma once
// Loading that the first screen needs and another core can do while the main
// thread builds the window: the string table, the installed fonts, the date
// library's data, the session bus connection and the main screen's pictures.
// Each lands in process-wide state, where the main thread then finds it (or,
// when it comes first, loads it itself: it never waits for these).

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QStringList>

#include <functional>
#include <latch>
#include <thread>

namespace StartupWarmup {

// The pictures the main screen draws for its first frame (the folder panel,
// the list's bars, the recent list). A name missing here is only drawn on
// the main thread; one drawn here and not asked for is dropped after it.
QStringList mainScreenPictures();

// The plates the folder panel draws where its background pictures have no
// art (ImageTools::plate), by picture name and size.
struct Plate {
    QString name;
    QSize size;
};
QList<Plate> mainScreenPlates();

// The main screen's pictures as an earlier start drew them: a copy in the
// data home's caches, valid for this build of the program and this icon set.
QString keptPicturesPath();
QByteArray keptPicturesStamp();

// After the first frame: when this start found no valid copy of the main
// screen's pictures, draws them on a thread of its own (a child of the
// application object) and keeps them for the next start.
void keepMainScreenPictures();

// A thread started before the application object exists: it reads the
// string table at once, and once applicationReady() says the toolkit can
// draw, takes the main screen's pictures from their kept copy, draws those
// it lacks, then calls drawMore (the pictures the screens draw in their own
// code, made thread-safe for this).
class Early {
public:
    explicit Early(std::function<void()> drawMore = {});
    ~Early();
    Early(const Early&) = delete;
    Early& operator=(const Early&) = delete;

    void applicationReady();
    // Waits for the thread (cancelling the drawing when not yet begun). Call
    // before the application object goes; again does nothing.
    void join();

private:
    std::latch ready_{1};
    bool readySaid_ = false;
    bool cancelled_ = false;   // set before ready_ counts down when the start ended early
    std::thread thread_;
};

// Starts the loading on a pool of its own (a child of the application
// object, which waits for it as it goes) and returns at once. Call once,
// after the application object exists. `fontsReady` returns once the font
// library's configuration is loaded elsewhere (the installed fonts are read
// after it); may be empty.
void start(std::function<void()> fontsReady = {});

} // namespace StartupWarmup
