// The Recent panel, its list longer than the panel, turned by the wheel on
// the window: what the window shows is the list at its new place, never rows
// left from before the scroll.

#include "AppFixture.h"
#include "Eventually.h"

#include "platform/core/NotificationCenter.h"
#include "shell/recent/RecentView.h"
#include "store/DBAccess.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

using RecentScroll = AppFixture;

// The window's picture as the screen holds it (not drawn afresh), cut to
// `part`'s place.
QImage shownOnScreen(QWidget* top, QWidget* part)
{
    const QRect place(part->mapTo(top, QPoint(0, 0)), part->size());
    const QImage window = QGuiApplication::primaryScreen()->grabWindow(top->winId()).toImage();
    return window.copy(place).convertToFormat(QImage::Format_RGB32);
}

QImage drawnAfresh(QWidget* top, QWidget* part)
{
    const QRect place(part->mapTo(top, QPoint(0, 0)), part->size());
    return top->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST_F(RecentScroll, TheWheelScrollsTheListWithoutLeavingEarlierRowsOnScreen)
{
    for (int i = 1; i <= DBAccess::kRecentListLimit; ++i) {
        const QString title = QStringLiteral("Recent entry %1 with a title long enough to take two lines").arg(i);
        Data_Note note = typedItem(0, title);
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(note, title, title);
        ASSERT_TRUE(stored);
        ASSERT_TRUE(gDBAccess->addRecentNote(*stored, true, false));
    }
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("RELOAD_RECENTLIST_EVENT"));
    auto* recent = top()->findChild<RecentView*>();
    ASSERT_NE(recent, nullptr);
    ASSERT_EVENTUALLY(recent->rowHeights().size() == DBAccess::kRecentListLimit);
    auto* scroll = qobject_cast<QScrollArea*>(recent->table());
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(scroll->isVisible());
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the list is longer than the panel";
    QTest::qWait(50);   // the panel drawn once on the screen

    QScrollBar* bar = scroll->verticalScrollBar();
    for (int turn = 0; turn < 40 && bar->value() < bar->maximum(); ++turn)
        wheel(scroll->viewport(), scroll->viewport()->rect().center(), QPoint(0, -120));
    ASSERT_EQ(bar->value(), bar->maximum());
    QTest::qWait(50);
    shot(QStringLiteral("recent-scrolled-to-the-end"));

    EXPECT_TRUE(shownOnScreen(top(), recent) == drawnAfresh(top(), recent))
        << "the panel shows rows left from before the scroll";
}
