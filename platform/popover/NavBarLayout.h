#pragma once
// Where the navigation bar puts its two items and its title, from the widths
// their texts take in their fonts: the items keep their whole texts while the
// title still fits beside them (shrinking from 17 down to 12 points first);
// only then are they held to a third of the bar each. The title is centred in
// the bar when it fits there, else in the room between the items, and is cut
// short with an ellipsis only when even that room is too small at 12 points.

#include <QRect>

#include <functional>

namespace NavBarLayout {

struct Frames {
    QRect left, right, title;   // title: the label's frame; its text is centred in it
    int titleSize = 17;         // pixel size of the title's font
    int titleRoom = 0;          // width the title's text may take; cut beyond it
};

// w: the bar's width; leftWidth, rightWidth: the items' own widths (0 when
// hidden); titleWidth(size): the title's width in its font at that pixel size.
Frames frames(int w, int h, int leftWidth, int rightWidth, const std::function<double(int size)>& titleWidth);

} // namespace NavBarLayout
