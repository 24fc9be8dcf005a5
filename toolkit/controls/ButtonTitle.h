#pragma once
// What a drawn button's title shows in its place: a title that does not fit
// is cut at its end with an ellipsis, never mid-letter at the place's edge.

#include <QFont>
#include <QString>

namespace ButtonTitle {

QString shown(const QString& title, const QFont& font, double width);

} // namespace ButtonTitle
