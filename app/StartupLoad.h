#pragma once
// The start's work that needs no window, done beside the main thread's own:
// the toolkit object (dates, calendars, formats), the font library's
// configuration (begun at once) and the store of the data home (opened,
// schema checked, indexes made). Made at the top of main(); the
// launch chain takes each result at its first need, waiting there only while
// it is still being made. What is never taken is dropped when this object
// ends, and nothing runs after end().
//
// The store is only opened once storeMayOpen() says this start is the
// running instance and no crash gate holds it (a second instance or a start
// that may crash again must not touch the file).
//
// The toolkit object is only built once the application object exists
// (applicationMade(), or at once when it already does): its dates read the
// system's zone files through Qt, whose file objects are QObjects, and no
// thread but the main one makes a QObject before the application object.

#include "store/StoreStartup.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class Function;

class StartupLoad {
public:
    StartupLoad();
    ~StartupLoad();
    StartupLoad(const StartupLoad&) = delete;
    StartupLoad& operator=(const StartupLoad&) = delete;

    // This start is the running instance and nothing holds it: the store may be opened.
    void storeMayOpen();
    // The application object exists: the toolkit object may be built.
    void applicationMade();
    // Tests: runs on the store's thread after its go, before it looks for
    // the file. Set before storeMayOpen().
    void setBeforeStoreOpen(std::function<void()> hook);

    // The toolkit object built here; null once taken. Waits while it is
    // being built.
    std::unique_ptr<Function> takeFunction();
    // The store opened here (see openExistingStore); attempted false when it
    // was not (not allowed yet, nothing to open, already taken): the caller
    // then opens it itself. Waits while it is being opened.
    OpenedStore takeStore();
    // Returns once the font library's configuration is loaded (or the start
    // is ending): called before the first text is laid out, so that the
    // toolkit does not load it a second time beside this thread.
    void waitForFonts();

    // Cancels what has not begun, waits for what has and drops what was not
    // taken. Called before the application object goes; again does nothing.
    void end();

private:
    enum class Stage { Waiting, Running, Done, Cancelled };
    void run(Stage& stage, const bool& go, const std::function<void()>& work);

    std::mutex mutex_;
    std::condition_variable changed_;
    Stage functionStage_ = Stage::Waiting;   // mutex_
    Stage storeStage_ = Stage::Waiting;      // mutex_
    bool functionGo_ = false;                // mutex_
    bool storeGo_ = false;                   // mutex_
    bool ending_ = false;                    // mutex_
    bool fontsLoaded_ = false;               // mutex_
    std::function<void()> beforeStoreOpen_;  // mutex_ until the store's go
    std::unique_ptr<Function> function_;     // set by its thread before Done
    OpenedStore store_;                      // set by its thread before Done
    std::thread functionThread_;
    std::thread storeThread_;
    std::thread fontsThread_;
};
