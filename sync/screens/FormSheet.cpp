/*
 * Covers the host window with a dimmed child widget and keeps a navigation stack centred in it.
 * present() builds, sizes and focuses the sheet, place() centres the stack again after size or bar
 * changes, and dismiss() hides the sheet, which returns the focus, and deletes it later.
 */
#include "sync/screens/FormSheet.h"

#include "platform/popover/NavController.h"
#include "platform/popover/NavScreen.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

FormSheet::FormSheet(QWidget* host, NavScreen* root) : QWidget(host)
{
    setObjectName(QStringLiteral("FormSheet"));
    setFocusPolicy(Qt::StrongFocus);
    nav_ = new NavController(root, this);
    host->installEventFilter(this);
    connect(root, &NavScreen::barChanged, this, [this] { place(); });
}

FormSheet* FormSheet::present(QWidget* over, NavScreen* root)
{
    QWidget* host = over ? over->window() : nullptr;
    auto* sheet = new FormSheet(host, root);
    // Has to be read before setFocus() below moves the focus to the sheet.
    sheet->previousFocus_ = host ? host->focusWidget() : nullptr;
    if (host)
        sheet->setGeometry(host->rect());
    else
        sheet->resize(root->contentSize() + QSize(0, 44));
    sheet->place();
    sheet->show();
    sheet->raise();
    sheet->setFocus();
    return sheet;
}

void FormSheet::dismiss(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* sheet = dynamic_cast<FormSheet*>(p)) {
            sheet->hide();
            // Deletion waits for the event loop, since the caller is often a button handler inside
            // this sheet.
            sheet->deleteLater();
            return;
        }
    }
}

void FormSheet::place()
{
    // A 540 by 620 stack in a 1024 by 768 sheet lands at (242, 74); a smaller sheet shrinks it to
    // fit.
    const QSize s = nav_->preferredSize().boundedTo(size());
    nav_->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
}

bool FormSheet::eventFilter(QObject* watched, QEvent* event)
{
    // No layout manages the sheet, so it follows its host's size here.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void FormSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        nav_->handleEscape();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FormSheet::resizeEvent(QResizeEvent*) { place(); }

void FormSheet::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Closed: the keyboard goes back, not to whatever comes next in the window.
    if (previousFocus_ && previousFocus_->isVisible())
        previousFocus_->setFocus(Qt::OtherFocusReason);
}

void FormSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 100));
}
