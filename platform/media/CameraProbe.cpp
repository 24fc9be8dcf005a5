/*
 * Opens the video* nodes one by one, asks each through V4L2 what it can do, and stops at the first
 * that captures.
 */
#include "platform/media/CameraProbe.h"

#include <QDir>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace CameraProbe {

bool hasVideoCapture(const QString& devDir)
{
    // QDir::System lets device nodes through; Files alone would leave them out.
    const QStringList nodes = QDir(devDir).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    for (const QString& name : nodes) {
        const QByteArray path = QDir(devDir).filePath(name).toLocal8Bit();
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability cap{};
        const bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
        ::close(fd);
        if (!ok)
            continue;
        // device_caps describes this node alone, capabilities the whole device. A camera's
        // metadata node must not count through its sibling's capture flag.
        const quint32 caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if (caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE))
            return true;
    }
    return false;
}

} // namespace CameraProbe
