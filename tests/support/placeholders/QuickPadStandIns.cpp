/*
 * Draws both pads as a rounded card with a title and lets the text pad edit memo row 0. The
 * constructor reads the memo and keeps the text in loaded_; OnClose compares the editor with it,
 * writes a difference and reports the outcome. The database must therefore be open before the text
 * pad is built for the memo to appear.
 */
#include "tests/support/placeholders/QuickPadStandIns.h"

#include "platform/core/Strings.h"
#include "store/DBAccess.h"
#include "toolkit/appearance/FunctionAppearance.h"

#include <QPainter>
#include <QPlainTextEdit>

namespace {

void paintPad(QWidget* w, const QString& title)
{
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 0, 0, 40));
    p.setBrush(QColor(252, 250, 240));
    // Half a pixel inwards keeps the one-pixel outline inside the widget: at a width of 100 it
    // runs from 0.5 to 99.5.
    p.drawRoundedRect(QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setPen(QColor(120, 110, 90));
    p.setFont(FunctionAppearance::defaultBoldFontWithSize(14));
    p.drawText(QRectF(0, 0, w->width(), 23), Qt::AlignCenter, title);
}

} // namespace

QuickPadFactory quickPadStandIns()
{
    return {[] { return std::make_unique<QuickDrawPadStandIn>(); },
            [] { return std::make_unique<QuickTextPadStandIn>(); }};
}

QuickDrawPadStandIn::QuickDrawPadStandIn() = default;

void QuickDrawPadStandIn::paintEvent(QPaintEvent*)
{
    paintPad(this, LocalizedString(QStringLiteral("sh_dash_01")));
}

QuickTextPadStandIn::QuickTextPadStandIn() : edit_(new QPlainTextEdit(this))
{
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setFont(FunctionAppearance::defaultFontWithSize(17));
    edit_->setStyleSheet(QStringLiteral("background: transparent; color: #333;"));
    // The top of 23 leaves free the title strip, which paintPad draws 23 high.
    edit_->setGeometry(23, 23, 414, 374);
    if (gDBAccess)
        loaded_ = gDBAccess->getMemoTextByIdx(0);
    edit_->setPlainText(loaded_);
}

QWidget* QuickTextPadStandIn::textView() { return edit_; }

void QuickTextPadStandIn::OnClose(std::function<void(bool saved)> closed)
{
    const QString text = edit_->toPlainText();
    bool saved = true;
    // Unchanged text, or no database, skips the write and still reports saved as true. After a
    // failed write loaded_ keeps the old text, so the next close tries again.
    if (text != loaded_ && gDBAccess) {
        saved = gDBAccess->updateMemoWithIdx(0, gDBAccess->getMemoWithIdx(0), text);
        if (saved)
            loaded_ = text;
    }
    if (closed)
        closed(saved);
}

void QuickTextPadStandIn::paintEvent(QPaintEvent*)
{
    paintPad(this, LocalizedString(QStringLiteral("sh_dash_02")));
}
