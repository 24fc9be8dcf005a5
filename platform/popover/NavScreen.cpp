/*
 * Holds what the bar and popover show for a screen; the setters store a value and emit
 * barChanged(), on which the controller rereads everything if the screen is on top.
 */
#include "platform/popover/NavScreen.h"

#include <QCoreApplication>

QString BarItem::displayText() const
{
    switch (kind) {
    case Kind::None: return QString();
    case Kind::Cancel: return QCoreApplication::translate("BarItem", "Cancel");
    case Kind::Done: return QCoreApplication::translate("BarItem", "Done");
    case Kind::Save: return QCoreApplication::translate("BarItem", "Save");
    case Kind::Add: return QStringLiteral("+");
    case Kind::Custom: return text;
    }
    return text;
}

NavScreen::NavScreen(QWidget* parent)
    : QWidget(parent)
{
}

void NavScreen::setTitle(const QString& title)
{
    title_ = title;
    emit barChanged();
}

void NavScreen::setLeftItem(const BarItem& item)
{
    left_ = item;
    emit barChanged();
}

void NavScreen::setRightItem(const BarItem& item)
{
    right_ = item;
    emit barChanged();
}

void NavScreen::setRightItemEnabled(bool enabled)
{
    right_.enabled = enabled;
    emit barChanged();
}

void NavScreen::setBackEnabled(bool enabled)
{
    // Unlike the other setters, this one stays silent when nothing changes.
    if (backEnabled_ == enabled)
        return;
    backEnabled_ = enabled;
    emit barChanged();
}

void NavScreen::setContentSize(const QSize& size)
{
    // Shares barChanged() with the bar's content, since the controller answers it by announcing
    // its preferred size as well.
    contentSize_ = size;
    emit barChanged();
}
