#include "toolkit/appearance/SvgDrawing.h"

#include "platform/core/ProgramModule.h"

#include <atomic>

namespace SvgModule {
namespace {

std::atomic<bool> gReplaced{false};
std::atomic<SvgBackend*> gReplacement{nullptr};

SvgBackend* backend()
{
    if (gReplaced.load())
        return gReplacement.load();
    static SvgBackend* const loaded = [] {
        auto entry = reinterpret_cast<SvgBackendEntry>(
            ProgramModule::entry(VQ_SVG_FILE, VQ_SVG_BUILD_PATH, kSvgBackendEntry));
        return entry ? entry() : nullptr;
    }();
    return loaded;
}

} // namespace

std::unique_ptr<SvgDrawing> load(const QString& file)
{
    SvgBackend* b = backend();
    return b ? b->load(file) : nullptr;
}

void replaceForTesting(SvgBackend* b)
{
    gReplacement.store(b);
    gReplaced.store(true);
}

void restore()
{
    gReplaced.store(false);
    gReplacement.store(nullptr);
}

} // namespace SvgModule
