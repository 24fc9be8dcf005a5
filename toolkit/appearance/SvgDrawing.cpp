/*
 * Forwards each load to the backend of one module object shared by the whole process; a null
 * backend gives a null drawing, not a crash.
 */
#include "toolkit/appearance/SvgDrawing.h"

#include "platform/core/LoadedModule.h"

namespace SvgModule {
namespace {

constinit LoadedModule<SvgBackend> gModule{VQ_SVG_FILE, VQ_SVG_BUILD_PATH, kSvgBackendEntry};

} // namespace

std::unique_ptr<SvgDrawing> load(const QString& file)
{
    SvgBackend* b = gModule.get();
    return b ? b->load(file) : nullptr;
}

void replaceForTesting(SvgBackend* b) { gModule.replaceForTesting(b); }

void restore() { gModule.restore(); }

} // namespace SvgModule
