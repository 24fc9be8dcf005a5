#pragma once
// A view that pages sideways by itself (the month calendar) keeps the
// horizontal drags that start on it: an enclosing paging view leaves them.

#include <QObject>

namespace SideDrags {

inline constexpr const char* kProperty = "vqKeepsSideDrags";

inline void keep(QObject* view) { view->setProperty(kProperty, true); }
inline bool kept(const QObject* view) { return view && view->property(kProperty).toBool(); }

} // namespace SideDrags
