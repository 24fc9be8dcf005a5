#pragma once
// The common frame of the store benchmarks: a temporary data home that lives as
// long as the process, an in-memory secret store, and the benchmark run itself.

#include "platform/core/DataHome.h"
#include "platform/core/MemoryTuning.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "store/StoreStartup.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace StoreBench {

inline QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Runs every registered benchmark with the data home in workDir()/home, after
// prepare (when given: fixing the clock, settings). Closes the shared store afterwards.
inline int runMain(int argc, char** argv, const std::function<void()>& prepare = {})
{
    MemoryTuning::tuneAllocatorForLargeLists(); // as the app does
    QCoreApplication app(argc, argv);
    DataHome::init(workDir().filePath(QStringLiteral("home")));
    QDir().mkpath(DataHome::quiloFolder());
    SecretStore::setShared(std::make_shared<MemorySecretStore>());
    UserDefaults::standard().open();
    if (prepare)
        prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    destroySharedStore();
    return 0;
}

} // namespace StoreBench
