#pragma once
// The toolkit object's operations that need widgets (the toolkit object itself
// stays free of them): top-aligned labels, the message bubbles, the colouring
// of plain buttons and the text metrics of a text editor.

#include "toolkit/appearance/FunctionAppearance.h"

#include <QImage>
#include <QString>

class DrawnButton;
class QLabel;
class QTextEdit;
class QWidget;

// Sets the text and shrinks the label's height to it, keeping origin and
// width, so the text sits at the top of the former frame. Nothing without both.
void setUILabelTextWithVerticalAlignTop(QLabel* label, const QString& text);

// The label's text colour. Its text role is named: a label inside a button
// would otherwise take the button's text colour.
void setLabelTextColour(QLabel* label, const QColor& colour);

// A message bubble over the view (mode 0, centred) or higher (mode 1); it removes itself.
void showPopupMessage(const QString& text, QWidget* view);
void showPopupMessage2(const QString& text, QWidget* view);

// Colours a button's title and picture by colour style 0, 1 or 2; other styles
// change nothing. withSelectedImage gives the selected state a picture too.
void setButtonColor(DrawnButton* button, int colorStyle, const QImage& image, bool withSelectedImage);

// The layout values of a text editor, for FunctionAppearance::getTextHeight.
TextViewMetrics textViewMetrics(const QTextEdit& edit);
