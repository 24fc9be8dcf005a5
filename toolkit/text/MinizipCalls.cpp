/*
 * Keeps one LoadedModule for the whole process and reaches it through three free functions, two of
 * them for tests.
 */
#include "toolkit/text/MinizipCalls.h"

#include "platform/core/LoadedModule.h"

namespace MinizipModule {
namespace {

constinit LoadedModule<const MinizipCalls> gModule{VQ_MINIZIP_FILE, VQ_MINIZIP_BUILD_PATH, kMinizipCallsEntry};

} // namespace

const MinizipCalls* calls() { return gModule.get(); }

void replaceForTesting(const MinizipCalls* c) { gModule.replaceForTesting(c); }

void restore() { gModule.restore(); }

} // namespace MinizipModule
