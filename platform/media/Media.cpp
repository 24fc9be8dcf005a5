#include "platform/media/Media.h"

#include "platform/media/MediaBackend.h"
#include "platform/core/LoadedModule.h"

namespace Media {

MediaBackend* backend()
{
    static constinit LoadedModule<MediaBackend> module{VQ_MEDIA_FILE, VQ_MEDIA_BUILD_PATH, kMediaBackendEntry};
    return module.get();
}

} // namespace Media
