#pragma once
// The installed Breeze icon set (scripts/install-deps brings it), read by
// freedesktop icon name straight from its files, so a picture looks the same
// whatever desktop theme the user runs. Its glyphs are one-colour line art
// that the catalog tints to the screen's colour.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace IconSet {

// The file of that icon: the one-colour glyph (size folders up to 32) when
// the set has one, else its smallest picture; empty when the set lacks the
// icon or is not installed.
QString path(const QString& iconName);

// The places the set may come from and their versions, as a short text that
// changes when the set is installed, removed or replaced by another version.
QByteArray signature();

// The icon drawn into size, centred and square, with inset points left free on
// every side. With a valid tint every drawn pixel takes the tint (its alpha
// kept). Null when the set lacks the icon.
QImage render(const QString& iconName, const QSize& size, const QColor& tint = QColor(), int inset = 0);

} // namespace IconSet
