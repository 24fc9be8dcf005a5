// The start-up log: off by default, and, when on, one first-paint line for the
// first paint the user can see (never for the paints while it is invisible).

#include "app/StartupLog.h"
#include "platform/ui/ViewAnimation.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Global because a Qt message handler is a plain function and cannot capture a list; SetUp empties
// it for each test.
QStringList g_lines;

// While installed, it swallows messages of other categories, so unrelated Qt output cannot change
// the line counts. The category may be null, hence the check before comparing.
void record(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (context.category && QByteArray(context.category) == "vq.startup")
        g_lines << text;
}

class StartupLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_lines.clear();
        previous_ = qInstallMessageHandler(record);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous_);
        // Empty rules drop the one a test set, so the next test starts with the log at its default
        // again.
        QLoggingCategory::setFilterRules(QString());
    }
    // Draws at once, then runs the pending events, so that work queued by the paint is done before
    // the caller counts lines.
    static void paint(QWidget& w)
    {
        w.repaint();
        QApplication::processEvents();
    }
    QtMessageHandler previous_ = nullptr;
};

} // namespace

TEST_F(StartupLogTest, SaysNothingUnlessAskedFor)
{
    QWidget w;
    w.resize(100, 100);
    w.show();
    StartupLog::step(QStringLiteral("launch"));
    StartupLog::watchFirstPaint(&w);
    paint(w);
    EXPECT_TRUE(g_lines.isEmpty()) << g_lines.join('\n').toStdString();
}

TEST_F(StartupLogTest, LogsTheFirstVisiblePaintOnce)
{
    QLoggingCategory::setFilterRules(QStringLiteral("vq.startup.info=true"));
    QWidget w;
    w.resize(100, 100);
    // Set before show, so that no paint happens while the widget is still opaque.
    ViewAnimation::setAlpha(&w, 0);
    w.show();
    StartupLog::step(QStringLiteral("launch"));
    StartupLog::watchFirstPaint(&w);
    paint(w);   // invisible: alpha 0
    // The one line is the step's; had the invisible paint counted, there would be two.
    ASSERT_EQ(g_lines.size(), 1);
    EXPECT_TRUE(g_lines.first().startsWith(QLatin1String("step launch at "))) << g_lines.first().toStdString();

    // Barely visible already counts: this paint adds the second line, and the one at full alpha
    // must leave the total at 2.
    ViewAnimation::setAlpha(&w, 0.05);
    paint(w);
    ViewAnimation::setAlpha(&w, 1);
    paint(w);
    ASSERT_EQ(g_lines.size(), 2) << g_lines.join('\n').toStdString();
    EXPECT_TRUE(g_lines.last().startsWith(QLatin1String("first paint of the main screen at ")));
}
