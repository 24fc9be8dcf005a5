#pragma once
// The camera for a photo, shown full window over the main screen: the live
// picture, a button that takes the photo and one that cancels. Built on the
// media module; without a camera the editor never opens it.

#include <QImage>

#include <functional>

class QWidget;

namespace CameraCapture {

// A video input exists.
bool available();
// Opens over window; done runs once with the photo, or a null image when
// cancelled or when the camera failed.
void open(QWidget* window, std::function<void(const QImage&)> done);

} // namespace CameraCapture
