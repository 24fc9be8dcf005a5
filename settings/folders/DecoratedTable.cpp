/*
 * Draws pictures and texts over table rows and keeps child widgets attached to their rows. Frames
 * are stored relative to a row's top left and turned into viewport positions through rowRect at
 * each paint or placement. Resizing and scrolling therefore only have to place the widgets again.
 */
#include "settings/folders/DecoratedTable.h"

#include <QPainter>
#include <QScrollBar>

DecoratedTable::DecoratedTable(QWidget* parent) : GroupedTable(parent) {}

void DecoratedTable::setDecorations(const TableIndex& index, const QList<RowDecoration>& items)
{
    // An index has at most one entry: a second call replaces the list, so old and new items are
    // not drawn over each other.
    for (auto& d : decorations_) {
        if (d.first == index) {
            d.second = items;
            viewport()->update();
            return;
        }
    }
    decorations_.append({index, items});
    viewport()->update();
}

QList<RowDecoration> DecoratedTable::decorations(const TableIndex& index) const
{
    for (const auto& d : decorations_)
        if (d.first == index)
            return d.second;
    return {};
}

void DecoratedTable::placeWidget(QWidget* w, const TableIndex& index, const QRect& frame)
{
    for (Placed& p : placed_) {
        if (p.widget == w) {
            p.index = index;
            p.frame = frame;
            placeWidgets();
            return;
        }
    }
    placed_.append({w, index, frame});
    placeWidgets();
}

void DecoratedTable::placeWidgets()
{
    for (const Placed& p : placed_) {
        // The QPointer turns null when the widget is deleted elsewhere; its entry stays in the
        // list and is skipped.
        if (!p.widget)
            continue;
        const QRect row = rowRect(p.index);
        if (row.isEmpty()) {
            p.widget->hide();
            continue;
        }
        p.widget->setGeometry(p.frame.translated(row.topLeft()));
        p.widget->show();
    }
}

void DecoratedTable::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the decorations lie on top of the row.
    GroupedTable::paintEvent(event);
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto& [index, items] : decorations_) {
        const QRect row = rowRect(index);
        if (row.isEmpty())
            continue;
        for (const RowDecoration& d : items) {
            const QRect frame = d.frame.translated(row.topLeft());
            p.setOpacity(d.opacity);
            if (!d.image.isNull()) {
                if (d.shadow) {
                    p.save();
                    p.setOpacity(d.opacity * 0.3);
                    // SourceIn keeps the picture's alpha but replaces its colours with black,
                    // giving a silhouette. At opacity 0.5 it is drawn at 0.15, half a unit right
                    // and down, before the picture covers it.
                    QImage shade = d.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                    QPainter sp(&shade);
                    sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
                    sp.fillRect(shade.rect(), Qt::black);
                    sp.end();
                    p.drawImage(QRectF(frame).translated(0.5, 0.5), shade);
                    p.restore();
                    p.setOpacity(d.opacity);
                }
                p.drawImage(frame, d.image);
            }
            if (!d.text.isEmpty()) {
                p.setFont(d.font);
                p.setPen(d.color);
                const QString shown = QFontMetrics(d.font).elidedText(d.text, d.elide, frame.width());
                p.drawText(frame, int(d.alignment), shown);
            }
        }
    }
    p.setOpacity(1.0);
}

void DecoratedTable::resizeEvent(QResizeEvent* event)
{
    GroupedTable::resizeEvent(event);
    placeWidgets();
}

void DecoratedTable::scrollContentsBy(int dx, int dy)
{
    // Rows must have moved before their rectangles are asked for, so the base class scrolls first.
    GroupedTable::scrollContentsBy(dx, dy);
    placeWidgets();
}
