#pragma once
// Whether the machine has a camera to take photos with, found without the
// media module: a video device that captures. Safe on any thread (it only
// opens and asks device nodes), so it runs off the UI thread at start.

#include <QString>

namespace CameraProbe {

// A node under devDir (normally /dev) named video* answers as a capture device.
bool hasVideoCapture(const QString& devDir = QStringLiteral("/dev"));

} // namespace CameraProbe
