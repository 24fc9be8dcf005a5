#include "app/StartupLoad.h"

#include "platform/ui/FontLibrary.h"

#include "store/DBAccess.h"
#include "toolkit/Function.h"
#include "toolkit/dates/FunctionDates.h"

#include <QCoreApplication>

StartupLoad::StartupLoad()
{
    // The application object sets the process's locale while the toolkit
    // object is built; the dates read it once, here, before either.
    FunctionDates::settleDefaultLocale();
    // Both threads exist before the application object is made and wait for
    // their go. Making them later would cost the main thread then.
    functionGo_ = QCoreApplication::instance() != nullptr;
    functionThread_ = std::thread([this] {
        run(functionStage_, functionGo_, [this] { function_ = std::make_unique<Function>(); });
    });
    // Cannot be cancelled once begun; an early end waits for it.
    fontsThread_ = std::thread([this] {
        FontLibrary::loadConfiguration();
        std::lock_guard lock(mutex_);
        fontsLoaded_ = true;
        changed_.notify_all();
    });
    storeThread_ = std::thread([this] {
        std::unique_ptr<DBAccess::ReadConnectionsAhead> ahead;
        run(storeStage_, storeGo_, [this, &ahead] {
            if (beforeStoreOpen_)
                beforeStoreOpen_();
            store_ = openExistingStore();
            if (store_.store && !store_.store->needsUpgrade())
                ahead = store_.store->readConnectionsAhead();
        });
        // After the hand-over, so the launch never waits for it: the
        // connections the start's count reads on (the store waits for this
        // before it closes).
        if (ahead)
            ahead->open();
    });
}

StartupLoad::~StartupLoad()
{
    end();
}

void StartupLoad::run(Stage& stage, const bool& go, const std::function<void()>& work)
{
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return go || ending_ || stage == Stage::Cancelled; });
        if (ending_ || stage == Stage::Cancelled) {
            stage = Stage::Cancelled;
            changed_.notify_all();
            return;
        }
        stage = Stage::Running;
    }
    work();
    std::lock_guard lock(mutex_);
    stage = Stage::Done;
    changed_.notify_all();
}

void StartupLoad::storeMayOpen()
{
    std::lock_guard lock(mutex_);
    storeGo_ = true;
    changed_.notify_all();
}

void StartupLoad::applicationMade()
{
    std::lock_guard lock(mutex_);
    functionGo_ = true;
    changed_.notify_all();
}

void StartupLoad::setBeforeStoreOpen(std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    beforeStoreOpen_ = std::move(hook);
}

std::unique_ptr<Function> StartupLoad::takeFunction()
{
    std::unique_lock lock(mutex_);
    if (functionStage_ == Stage::Waiting && !functionGo_) {
        // Not asked for: the caller builds it now, not later here.
        functionStage_ = Stage::Cancelled;
        changed_.notify_all();
        return nullptr;
    }
    changed_.wait(lock, [this] { return functionStage_ == Stage::Done || functionStage_ == Stage::Cancelled; });
    return std::move(function_);
}

OpenedStore StartupLoad::takeStore()
{
    std::unique_lock lock(mutex_);
    if (storeStage_ == Stage::Waiting && !storeGo_) {
        storeStage_ = Stage::Cancelled;
        changed_.notify_all();
        return {};
    }
    changed_.wait(lock, [this] { return storeStage_ == Stage::Done || storeStage_ == Stage::Cancelled; });
    return std::exchange(store_, {});
}

void StartupLoad::waitForFonts()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return fontsLoaded_ || ending_; });
}

void StartupLoad::end()
{
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        changed_.notify_all();
    }
    if (functionThread_.joinable())
        functionThread_.join();
    if (storeThread_.joinable())
        storeThread_.join();
    if (fontsThread_.joinable())
        fontsThread_.join();
    function_.reset();
    store_ = {};
}
