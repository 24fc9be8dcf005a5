#include "list/rows/RowText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

struct Laid {
    QStringList lines;
    double maxWidth = 0;
    double height = 0;
};

QTextOption::WrapMode modeOf(RowText::Wrap w)
{
    switch (w) {
    case RowText::Wrap::Char: return QTextOption::WrapAtWordBoundaryOrAnywhere;
    case RowText::Wrap::None: return QTextOption::NoWrap;
    default: return QTextOption::WrapAtWordBoundaryOrAnywhere;
    }
}

// Lays the text out in lines of width w while they fit in hLimit; the last
// kept line is elided when more text follows.
Laid layOut(const QFont& font, const QString& text, double w, double hLimit, RowText::Wrap wrap)
{
    Laid out;
    const QFontMetricsF fm(font);
    const double lineH = std::ceil(fm.height());
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flat, font);
    QTextOption opt;
    opt.setWrapMode(modeOf(wrap));
    layout.setTextOption(opt);
    layout.beginLayout();
    int maxLines = std::max(1, int(std::floor(hLimit / lineH + 0.01)));
    bool more = false;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(wrap == RowText::Wrap::None ? 1e6 : w);
        if (out.lines.size() == maxLines) {
            more = true;
            break;
        }
        out.lines << flat.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    if (more && !out.lines.isEmpty()) {
        const int from = [&] {
            int n = 0;
            for (int i = 0; i < out.lines.size() - 1; ++i)
                n += int(out.lines[i].size());
            return n;
        }();
        out.lines.last() = fm.elidedText(flat.mid(from).replace(QChar::LineSeparator, QLatin1Char(' ')),
                                         Qt::ElideRight, w);
    } else if (wrap == RowText::Wrap::None && !out.lines.isEmpty()) {
        out.lines.last() = fm.elidedText(out.lines.last(), Qt::ElideRight, w);
    }
    for (QString& l : out.lines) {
        while (l.endsWith(QChar::LineSeparator) || l.endsWith(QLatin1Char(' ')))
            l.chop(1);
        out.maxWidth = std::max(out.maxWidth, std::min(w, fm.horizontalAdvance(l)));
    }
    out.height = lineH * std::max<qsizetype>(1, out.lines.size());
    return out;
}

} // namespace

namespace RowText {

QSizeF measure(const QFont& font, const QString& text, double w, double hLimit, Wrap wrap)
{
    if (text.isEmpty())
        return {0, 0};
    const Laid l = layOut(font, text, w, hLimit, wrap);
    return {l.maxWidth, std::min(l.height, std::max(hLimit, std::ceil(QFontMetricsF(font).height())))};
}

double width(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }

void draw(QPainter& p, const QString& text, const QRectF& rect, const QFont& font, const QColor& color,
          Qt::Alignment align, Wrap wrap)
{
    if (text.isEmpty() || rect.width() <= 0)
        return;
    const Laid l = layOut(font, text, rect.width(), rect.height(), wrap);
    const QFontMetricsF fm(font);
    const double lineH = std::ceil(fm.height());
    p.setFont(font);
    p.setPen(color);
    double y = rect.top();
    for (const QString& line : l.lines) {
        p.drawText(QRectF(rect.left(), y, rect.width(), lineH), int(align) | Qt::AlignTop | Qt::TextSingleLine, line);
        y += lineH;
    }
}

} // namespace RowText
