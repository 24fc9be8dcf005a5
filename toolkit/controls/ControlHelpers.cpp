/*
 * Applies the toolkit's colours and measures to widgets passed in by the caller. The button
 * colouring reads the shared appearance object and does nothing while that is null; from platform
 * version 7 it works through the button's tint, below that through separate colours for the
 * states. The popups are created on the view, and no pointer to them is kept here.
 */
#include "toolkit/controls/ControlHelpers.h"

#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageTools.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/PopupMsg.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

void setLabelTextColour(QLabel* label, const QColor& colour)
{
    // The palette is changed as a copy and set back, so the label's other colour roles stay as
    // they were.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    label->setForegroundRole(QPalette::WindowText);
}

void setUILabelTextWithVerticalAlignTop(QLabel* label, const QString& text)
{
    if (!label || text.isNull())
        return;
    const QRect frame = label->geometry();
    const int flags = label->wordWrap() ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine);
    const QRectF measured = QFontMetricsF(label->font())
                                .boundingRect(QRectF(0, 0, frame.width(), frame.height()), flags, text);
    // Rounded up so that a fractional height does not cut the last pixel row: 17.2 becomes 18.
    label->setGeometry(frame.x(), frame.y(), frame.width(), int(std::ceil(measured.height())));
    label->setText(text);
}

void showPopupMessage(const QString& text, QWidget* view)
{
    if (view)
        new PopupMsg(text, 0, view);
}

void showPopupMessage2(const QString& text, QWidget* view)
{
    if (view)
        new PopupMsg(text, 1, view);
}

void setButtonColor(DrawnButton* button, int colorStyle, const QImage& image, bool withSelectedImage)
{
    // Styles outside 0 to 2 must stop here, since the switch below would treat them as style 2.
    if (!button || !gFunction || colorStyle < 0 || colorStyle > 2)
        return;
    const FunctionAppearance& f = *gFunction;
    using S = DrawnButton;
    if (platformVersion >= 7) {
        // A system button draws its picture as a template in its tint, so a
        // white-styled picture shows on a dark paper whatever colour the art has.
        QImage shown = image;
        // The tint also colours the title, because DrawnButton::titleColor() falls back to it when
        // no title colour is set. Style 0 leaves the tint alone and uses the picture uncoloured.
        if (colorStyle == 1) {
            QColor tint = f.blackButtonTextColor;
            tint.setAlphaF(0.6f);
            button->setTintColor(tint);
            shown = image.isNull() ? image : ImageTools::imageWithOverlayColor(image, tint);
        } else if (colorStyle == 2) {
            button->setTintColor(f.whiteButtonTextColor);
            shown = image.isNull() ? image : ImageTools::imageWithOverlayColor(image, f.whiteButtonTextColor);
        }
        // A null picture leaves the button's earlier one in place. The highlighted state gets none
        // of its own, so the button falls back to the normal picture and dims it.
        if (!shown.isNull()) {
            button->setImage(shown, S::Normal);
            if (withSelectedImage)
                button->setImage(shown, S::Selected);
        }
        return;
    }
    QColor normalTitle, activeTitle, normalImg, activeImg;
    switch (colorStyle) {
    case 0:
        normalTitle = normalImg = f.defaultTintColor;
        activeTitle = activeImg = f.defaultTintButtonHighliteColor;
        break;
    case 1:
        normalTitle = f.blackButtonTextColor;
        normalTitle.setAlphaF(0.6f);
        normalImg = f.blackButtonTextColor;
        normalImg.setAlphaF(0.7f);
        activeTitle = activeImg = f.whiteButtonTextColor;
        break;
    default:
        normalTitle = normalImg = f.whiteButtonTextColor;
        activeTitle = activeImg = f.blackButtonTextColor;
        break;
    }
    button->setTitleColor(normalTitle, S::Normal);
    button->setTitleColor(activeTitle, S::Highlighted);
    button->setTitleColor(activeTitle, S::Selected);
    // With its own highlighted picture the button shows the active colour undimmed while pressed.
    // Without withSelectedImage, a selected state that has no picture yet shows the normal one,
    // though its title takes the active colour.
    if (!image.isNull()) {
        button->setImage(ImageTools::imageWithOverlayColor(image, normalImg), S::Normal);
        button->setImage(ImageTools::imageWithOverlayColor(image, activeImg), S::Highlighted);
        if (withSelectedImage)
            button->setImage(ImageTools::imageWithOverlayColor(image, activeImg), S::Selected);
    }
}

TextViewMetrics textViewMetrics(const QTextEdit& edit)
{
    TextViewMetrics m;
    m.font = edit.font();
    m.frameWidth = edit.width();
    m.lineFragmentPadding = edit.document()->documentMargin();
    const QMargins vm = edit.contentsMargins();
    m.insets = QMarginsF(vm.left(), vm.top(), vm.right(), vm.bottom());
    m.text = edit.toPlainText();
    return m;
}
