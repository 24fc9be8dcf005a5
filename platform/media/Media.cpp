/*
 * Holds the media module in one LoadedModule and forwards to it, so loading and test replacement
 * share the same state.
 */
#include "platform/media/Media.h"

#include "platform/media/MediaBackend.h"
#include "platform/core/LoadedModule.h"

namespace Media {

namespace {
constinit LoadedModule<MediaBackend> gModule{VQ_MEDIA_FILE, VQ_MEDIA_BUILD_PATH, kMediaBackendEntry};
}

MediaBackend* backend() { return gModule.get(); }

void replaceForTesting(MediaBackend* b) { gModule.replaceForTesting(b); }
void restore() { gModule.restore(); }

} // namespace Media
