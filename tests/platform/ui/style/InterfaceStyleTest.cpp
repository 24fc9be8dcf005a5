// The window with its menu is built and shown without reading any picture
// file, so no picture format plugin is loaded on the way to the first frame.

#include "platform/ui/InterfaceStyle.h"
#include "platform/ui/InterfaceWindow.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

bool formatPluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

TEST(InterfaceStyle, TheWindowAndItsMenuLoadNoPictureReader)
{
    InterfaceStyle::install();
    ASSERT_FALSE(formatPluginLoaded());
    InterfaceWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_GT(window.menuBar()->height(), 0);
    EXPECT_FALSE(formatPluginLoaded());

    // The drawn arrows stand where the style's pictures would.
    for (auto which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QImage arrow = QApplication::style()->standardIcon(which).pixmap(16, 16).toImage();
        ASSERT_FALSE(arrow.isNull());
        int inked = 0;
        for (int y = 0; y < arrow.height(); ++y)
            for (int x = 0; x < arrow.width(); ++x)
                inked += qAlpha(arrow.pixel(x, y)) > 0;
        EXPECT_GT(inked, 10);
    }
    EXPECT_FALSE(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton).isNull());
}
