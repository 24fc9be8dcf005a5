#pragma once
// The interface's two shapes: 1024 x 768 in landscape, 768 x 1024 in portrait
// (1 point = 1 pixel), and the four orientations the screens lay out for.

#include <QSize>
#include <Qt>

enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

namespace Orientation {

inline bool isPortrait(InterfaceOrientation o)
{
    return o == InterfaceOrientation::Portrait || o == InterfaceOrientation::PortraitUpsideDown;
}
inline QSize interfaceSize(InterfaceOrientation o)
{
    return isPortrait(o) ? QSize(768, 1024) : QSize(1024, 768);
}
inline Qt::ScreenOrientation toScreen(InterfaceOrientation o)
{
    switch (o) {
    case InterfaceOrientation::Portrait: return Qt::PortraitOrientation;
    case InterfaceOrientation::PortraitUpsideDown: return Qt::InvertedPortraitOrientation;
    case InterfaceOrientation::LandscapeRight: return Qt::LandscapeOrientation;
    case InterfaceOrientation::LandscapeLeft: return Qt::InvertedLandscapeOrientation;
    }
    return Qt::LandscapeOrientation;
}
// The shape the rotate command turns to: landscape <-> portrait.
inline InterfaceOrientation turned(InterfaceOrientation o)
{
    return isPortrait(o) ? InterfaceOrientation::LandscapeRight : InterfaceOrientation::Portrait;
}
// The scale that fits an interface of `size` into `available` (never above 1).
double scaleToFit(const QSize& size, const QSize& available);

} // namespace Orientation
