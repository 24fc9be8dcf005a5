// A popover that follows a widget, when that widget moves and when it is for
// a while out of the popover's window (a window drawn scaled holds its
// interface in a view of its own while it turns).

#include "platform/popover/Popover.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct Follow : ::testing::Test {
    Follow()
    {
        window.resize(1024, 768);
        holder = new QWidget(&window);
        holder->setGeometry(0, 0, 1024, 768);
        anchor = new QWidget(holder);
        anchor->setGeometry(100, 100, 40, 30);
        window.show();
        auto* content = new QWidget;
        content->resize(200, 150);
        popover = new Popover(content, &window);
        popover->presentFromRect(QRect(100, 100, 40, 30), Popover::Arrow::Up);
        popover->followWidget(anchor, Popover::Arrow::Up);
    }
    QWidget window;
    QWidget* holder;
    QWidget* anchor;
    Popover* popover;
};

} // namespace

TEST_F(Follow, ThePopoverGoesWhereItsAnchorMoved)
{
    anchor->move(300, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(popover->anchorRect(), QRect(300, 400, 40, 30));
}

TEST_F(Follow, AnAnchorOutOfTheWindowLeavesThePlaceAsItWasUntilItIsBack)
{
    holder->setParent(nullptr);
    holder->show();
    anchor->move(300, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(popover->anchorRect(), QRect(100, 100, 40, 30));

    holder->setParent(&window);
    holder->move(0, 0);
    holder->show();
    anchor->move(500, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(popover->anchorRect(), QRect(500, 200, 40, 30));
}
