#include "toolkit/text/MinizipCalls.h"

#include "platform/core/ProgramModule.h"

#include <atomic>

namespace MinizipModule {
namespace {

std::atomic<bool> gReplaced{false};
std::atomic<const MinizipCalls*> gReplacement{nullptr};

} // namespace

const MinizipCalls* calls()
{
    if (gReplaced.load())
        return gReplacement.load();
    static const MinizipCalls* const loaded = [] {
        auto entry = reinterpret_cast<MinizipCallsEntry>(
            ProgramModule::entry(VQ_MINIZIP_FILE, VQ_MINIZIP_BUILD_PATH, kMinizipCallsEntry));
        return entry ? entry() : nullptr;
    }();
    return loaded;
}

void replaceForTesting(const MinizipCalls* c)
{
    gReplacement.store(c);
    gReplaced.store(true);
}

void restore()
{
    gReplaced.store(false);
    gReplacement.store(nullptr);
}

} // namespace MinizipModule
