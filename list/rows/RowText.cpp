/*
 * Breaks a text into lines, elides the last one, and measures or paints the result for a given
 * font, width and height limit. measure and draw both go through laidOut, so drawing into a rect
 * with the width and height limit that were measured gives the same lines. On the application's
 * thread laidOut and width answer from a LayoutCache; on other threads, or without an application,
 * they compute afresh. Cached layouts are shared and const, except for the static texts that draw
 * adds at the first paint.
 */
#include "list/rows/RowText.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QTextLayout>
#include <QThread>

#include <cmath>
#include <memory>

namespace {

// lines and widths run parallel, which draw relies on when it indexes both. Apart from shaped,
// nothing changes once layOut returns.
struct Laid {
    QStringList lines;
    QList<double> widths;      // natural width of each kept line
    double maxWidth = 0;
    double height = 0;
    double lineH = 0;
    // Shaped once for drawing, on first use (UI thread only).
    mutable QList<QStaticText> shaped;
};

// Word, handled by default, and Char wrap alike: at word boundaries, and inside a word only when
// it is too long for a line.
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
    out.lineH = lineH;
    QString flat = text;
    // QTextLayout breaks a line at LineSeparator but not at a plain newline. The swap is one
    // character for one, so positions in flat match those in text.
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flat, font);
    QTextOption opt;
    opt.setWrapMode(modeOf(wrap));
    layout.setTextOption(opt);
    layout.beginLayout();
    // The 0.01 forgives rounding in the limit: with lineH 17, a limit of 33.9 gives 1.994 + 0.01
    // and so two lines. A limit below one line still keeps one.
    int maxLines = std::max(1, int(std::floor(hLimit / lineH + 0.01)));
    bool more = false;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(wrap == RowText::Wrap::None ? 1e6 : w);
        // One line beyond the limit is created just to learn that text is left over; it is not
        // kept.
        if (out.lines.size() == maxLines) {
            more = true;
            break;
        }
        out.lines << flat.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    if (more && !out.lines.isEmpty()) {
        // Kept lines cover flat without gaps, so the sizes of those before the last add up to
        // where the last begins. This holds only while they are untrimmed, so the elision has to
        // come before the trimming loop.
        const int from = [&] {
            int n = 0;
            for (int i = 0; i < out.lines.size() - 1; ++i)
                n += int(out.lines[i].size());
            return n;
        }();
        // The whole remainder is passed, not just the last line, so that elidedText can see it is
        // too long; separators become spaces to keep it on one line.
        out.lines.last() = fm.elidedText(flat.mid(from).replace(QChar::LineSeparator, QLatin1Char(' ')),
                                         Qt::ElideRight, w);
    } else if (wrap == RowText::Wrap::None && !out.lines.isEmpty()) {
        out.lines.last() = fm.elidedText(out.lines.last(), Qt::ElideRight, w);
    }
    for (QString& l : out.lines) {
        while (l.endsWith(QChar::LineSeparator) || l.endsWith(QLatin1Char(' ')))
            l.chop(1);
        const double natural = fm.horizontalAdvance(l);
        out.widths << natural;
        out.maxWidth = std::max(out.maxWidth, std::min(w, natural));
    }
    out.height = lineH * std::max<qsizetype>(1, out.lines.size());
    return out;
}

// Laid-out texts and widths of the rows on screen, so that a repaint shapes
// nothing again. The key is the whole input, so an entry never goes stale;
// the cache is emptied when it grows past a few screens of rows. Only the
// UI thread uses it (other threads lay out afresh).
struct LayoutKey {
    QFont font;
    QString text;
    double w = 0;
    double hLimit = 0;
    int wrap = 0;   // -1: a plain width
    bool operator==(const LayoutKey& o) const
    {
        return w == o.w && hLimit == o.hLimit && wrap == o.wrap && text == o.text && font == o.font;
    }
};

size_t qHash(const LayoutKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.font, k.w, k.hLimit, k.wrap);
}

class LayoutCache {
public:
    static LayoutCache* forThisThread()
    {
        const QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return nullptr;
        // Built once, at the first call on the application's thread. After the post routine has
        // run, cache stays null and callers fall back to computing.
        static LayoutCache* cache = [] {
            auto* c = new LayoutCache;
            // Fonts must go before the application does.
            qAddPostRoutine([] {
                delete cache;
                cache = nullptr;
            });
            return c;
        }();
        return cache;
    }

    std::shared_ptr<const Laid> laid(const QFont& font, const QString& text, double w, double hLimit,
                                     RowText::Wrap wrap)
    {
        LayoutKey key{font, text, w, hLimit, int(wrap)};
        if (auto it = laid_.constFind(key); it != laid_.constEnd())
            return *it;
        // Clearing before the insert caps the map at kMaxEntries. Layouts still in use survive it
        // through their shared_ptr.
        trim(laid_);
        auto made = std::make_shared<const Laid>(layOut(font, text, w, hLimit, wrap));
        laid_.insert(std::move(key), made);
        return made;
    }

    double width(const QFont& font, const QString& text)
    {
        LayoutKey key{font, text, 0, 0, -1};
        if (auto it = widths_.constFind(key); it != widths_.constEnd())
            return *it;
        trim(widths_);
        const double w = QFontMetricsF(font).horizontalAdvance(text);
        widths_.insert(std::move(key), w);
        return w;
    }

private:
    static constexpr qsizetype kMaxEntries = 4096;
    template <typename Hash>
    static void trim(Hash& h)
    {
        if (h.size() >= kMaxEntries)
            h.clear();
    }
    QHash<LayoutKey, std::shared_ptr<const Laid>> laid_;
    QHash<LayoutKey, double> widths_;
};

std::shared_ptr<const Laid> laidOut(const QFont& font, const QString& text, double w, double hLimit,
                                    RowText::Wrap wrap)
{
    if (LayoutCache* cache = LayoutCache::forThisThread())
        return cache->laid(font, text, w, hLimit, wrap);
    return std::make_shared<const Laid>(layOut(font, text, w, hLimit, wrap));
}

} // namespace

namespace RowText {

QSizeF measure(const QFont& font, const QString& text, double w, double hLimit, Wrap wrap)
{
    if (text.isEmpty())
        return {0, 0};
    const std::shared_ptr<const Laid> l = laidOut(font, text, w, hLimit, wrap);
    // With lineH 17 and a limit of 33.9, two lines are 34 high and are reported as 33.9; with a
    // limit of 10, the single line still reports its full 17.
    return {l->maxWidth, std::min(l->height, std::max(hLimit, l->lineH))};
}

double width(const QFont& font, const QString& text)
{
    if (LayoutCache* cache = LayoutCache::forThisThread())
        return cache->width(font, text);
    return QFontMetricsF(font).horizontalAdvance(text);
}

void draw(QPainter& p, const QString& text, const QRectF& rect, const QFont& font, const QColor& color,
          Qt::Alignment align, Wrap wrap)
{
    if (text.isEmpty() || rect.width() <= 0)
        return;
    const std::shared_ptr<const Laid> l = laidOut(font, text, rect.width(), rect.height(), wrap);
    const double lineH = l->lineH;
    p.setFont(font);
    p.setPen(color);
    const bool cached = LayoutCache::forThisThread() != nullptr;
    if (cached && l->shaped.isEmpty()) {
        for (const QString& line : l->lines) {
            QStaticText s(line);
            s.setTextFormat(Qt::PlainText);
            s.prepare(QTransform(), font);
            l->shaped << s;
        }
    }
    double y = rect.top();
    for (qsizetype i = 0; i < l->lines.size(); ++i) {
        const double natural = l->widths[i];
        // A line can still be wider than the rect, for instance one before the last under
        // Wrap::None, where only the last is elided; such a line goes to drawText.
        if (!cached || natural > rect.width()) {
            p.drawText(QRectF(rect.left(), y, rect.width(), lineH), int(align) | Qt::AlignTop | Qt::TextSingleLine,
                       l->lines[i]);
        } else {
            // What drawText does for one line that fits: top-aligned, placed by the alignment.
            double x = rect.left();
            // In a rect 100 wide, a line of 60 moves right by 40 when right-aligned and by 20 when
            // centred.
            if (align & Qt::AlignRight)
                x += rect.width() - natural;
            else if (align & Qt::AlignHCenter)
                x += (rect.width() - natural) / 2;
            p.drawStaticText(QPointF(x, y), l->shaped[i]);
        }
        y += lineH;
    }
}

} // namespace RowText
