#include "platform/media/Media.h"

#include "platform/media/MediaBackend.h"
#include "platform/core/ProgramModule.h"

namespace Media {

MediaBackend* backend()
{
    static MediaBackend* const loaded = [] {
        auto entry = reinterpret_cast<MediaBackendEntry>(
            ProgramModule::entry(VQ_MEDIA_FILE, VQ_MEDIA_BUILD_PATH, kMediaBackendEntry));
        return entry ? entry() : nullptr;
    }();
    return loaded;
}

} // namespace Media
