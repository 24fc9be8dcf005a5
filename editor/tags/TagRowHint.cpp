/*
 * Makes a label that ignores the mouse and places it to the right of a line's typed text, raised
 * above its siblings.
 */
#include "editor/tags/TagRowHint.h"

#include <QLabel>
#include <QLineEdit>

namespace TagRowHint {

QLabel* make(QWidget* parent)
{
    auto* hint = new QLabel(parent);
    hint->setStyleSheet(QStringLiteral("QLabel { color: gray; background: transparent; padding-right: 4px; }"));
    hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint->hide();
    return hint;
}

void show(QLabel* hint, const QLineEdit& line, const QString& text)
{
    hint->setText(text);
    QWidget* parent = hint->parentWidget();
    // A widget's geometry is in its parent's coordinates, so the line's place is usable only when
    // both share that parent.
    const QRect row = line.parentWidget() == parent ? line.geometry() : parent->rect();
    const int typed = line.fontMetrics().horizontalAdvance(line.text()) + kGap;
    // With the line at x 40 and text 60 wide, typed is 72 and the hint starts at 112.
    hint->setGeometry(QRect(row.x() + typed, row.y(), row.width() - typed, row.height()) & parent->rect());
    hint->show();
    hint->raise();
}

} // namespace TagRowHint
