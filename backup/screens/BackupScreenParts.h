#pragma once
// Pieces both backup screens build their views from.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class DrawnButton;
class QLabel;
class QWidget;

#include <QWidget>

namespace BackupScreenParts {

// A widget that paints itself in the screens' background colour, whatever
// style sheets its window uses.
class FilledArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The screens' background (239, 239, 244).
QColor background();
QString text(const char* key);

// A label with a clear background, black (or the given colour) text.
QLabel* label(QWidget* parent, const QRect& frame, const QFont& font, Qt::Alignment alignment,
              const QColor& color = Qt::black, bool shadow = false);
// The long button: "btn_long.png" stretched with 15-point caps, black bold 16
// title that shrinks to fit.
DrawnButton* longButton(QWidget* parent, const QRect& frame, const QString& title);
// A picture from the catalogue at its frame, scaled to fit, centred.
QLabel* picture(QWidget* parent, const QRect& frame, const QString& name);

} // namespace BackupScreenParts
