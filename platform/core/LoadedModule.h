#pragma once
// The interface a program module hands out, loaded at the first use and kept,
// with a replacement tests can put in its place. `T` is the interface type
// (const-qualified when the module gives a const table); the module's entry
// function takes no arguments and returns a `T*`. Safe to use from any
// thread. Declare one per module at namespace scope: it is built at compile
// time, so it can be used before and after other globals.

#include "platform/core/ProgramModule.h"

#include <atomic>
#include <mutex>

template <class T>
class LoadedModule {
public:
    using Entry = T* (*)();

    constexpr LoadedModule(const char* fileName, const char* buildPath, const char* entry)
        : fileName_(fileName), buildPath_(buildPath), entry_(entry)
    {
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // The replacement while one is set; otherwise the module's interface, or
    // null when the module cannot be loaded or lacks the entry (ProgramModule
    // logs why).
    T* get()
    {
        if (replaced_.load())
            return replacement_.load();
        std::call_once(loadOnce_, [this] {
            auto entry = reinterpret_cast<Entry>(ProgramModule::entry(fileName_, buildPath_, entry_));
            loaded_ = entry ? entry() : nullptr;
        });
        return loaded_;
    }

    // Until restore(), get() returns `p` (null stands for a missing module).
    void replaceForTesting(T* p)
    {
        replacement_.store(p);
        replaced_.store(true);
    }

    void restore()
    {
        replaced_.store(false);
        replacement_.store(nullptr);
    }

private:
    const char* fileName_;
    const char* buildPath_;
    const char* entry_;
    std::once_flag loadOnce_;
    T* loaded_ = nullptr;
    std::atomic<bool> replaced_{false};
    std::atomic<T*> replacement_{nullptr};
};
