#pragma once
// A view that pages sideways by itself (the month calendar) keeps the
// horizontal drags that start on it: an enclosing paging view leaves them.
// A view that holds the pointer for a while (a row held for a drag) keeps
// them only while it says so.

#include <QObject>

namespace SideDrags {

inline constexpr const char* kProperty = "vqKeepsSideDrags";

inline void keep(QObject* view, bool on = true) { view->setProperty(kProperty, on); }
inline bool kept(const QObject* view) { return view && view->property(kProperty).toBool(); }

} // namespace SideDrags
