#pragma once
// Measuring and drawing row texts the way the rows need them: wrapped
// within a width, cut at a height limit, the last line ending in "..." when
// the text goes on.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace RowText {

enum class Wrap { Word, Char, None };

// The size the text takes within width w and at most hLimit high (always at
// least one line); its width is that of the widest line.
QSizeF measure(const QFont& font, const QString& text, double w, double hLimit, Wrap wrap = Wrap::Word);
// Width of one line of the text.
double width(const QFont& font, const QString& text);
// Draws into the rect (top-aligned) with tail truncation on the last line that fits.
void draw(QPainter& p, const QString& text, const QRectF& rect, const QFont& font, const QColor& color,
          Qt::Alignment align = Qt::AlignLeft, Wrap wrap = Wrap::Word);

} // namespace RowText
