#include "toolkit/text/ExifCalls.h"

#include "platform/core/ProgramModule.h"

#include <atomic>

namespace ExifModule {
namespace {

std::atomic<bool> gReplaced{false};
std::atomic<const ExifCalls*> gReplacement{nullptr};

} // namespace

const ExifCalls* calls()
{
    if (gReplaced.load())
        return gReplacement.load();
    static const ExifCalls* const loaded = [] {
        auto entry = reinterpret_cast<ExifCallsEntry>(
            ProgramModule::entry(VQ_EXIF_FILE, VQ_EXIF_BUILD_PATH, kExifCallsEntry));
        return entry ? entry() : nullptr;
    }();
    return loaded;
}

void replaceForTesting(const ExifCalls* c)
{
    gReplacement.store(c);
    gReplaced.store(true);
}

void restore()
{
    gReplaced.store(false);
    gReplacement.store(nullptr);
}

} // namespace ExifModule
