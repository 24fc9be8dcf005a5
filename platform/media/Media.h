#pragma once
// The media module (MediaBackend.h), loaded the first time a sound plays or
// the camera is asked for. Main thread.

class MediaBackend;

namespace Media {

// The module's backend; null when it cannot be loaded (then sounds are
// silent and there is no camera; the reason is logged once).
MediaBackend* backend();
// Tests: backend() gives b until restore() (null: as if the module were missing).
void replaceForTesting(MediaBackend* b);
void restore();

} // namespace Media
