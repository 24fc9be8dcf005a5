/*
 * Passes each request for the libexif calls to one shared holder, which constinit sets up without
 * running code at start.
 */
#include "toolkit/text/ExifCalls.h"

#include "platform/core/LoadedModule.h"

namespace ExifModule {
namespace {

constinit LoadedModule<const ExifCalls> gModule{VQ_EXIF_FILE, VQ_EXIF_BUILD_PATH, kExifCallsEntry};

} // namespace

const ExifCalls* calls() { return gModule.get(); }

void replaceForTesting(const ExifCalls* c) { gModule.replaceForTesting(c); }

void restore() { gModule.restore(); }

} // namespace ExifModule
