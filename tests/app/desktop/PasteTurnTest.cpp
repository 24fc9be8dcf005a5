// A long paste into a new note, then the window turned, and turned again: the
// editor stays on its page, on screen, over the dimming layer, whichever
// orientation the note was opened in.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "platform/ui/DimmingLayer.h"
#include "platform/ui/PagingScrollView.h"
#include "shell/main/MainChildren.h"
#include "shell/main/MainLayout.h"
#include "shell/main/MainView.h"
#include "toolkit/controls/UIButtonWithLongTap.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

namespace {

class PasteTurn : public AppFixture {
protected:
    // The editor where the layout puts it on its page, the dimming layer pinned
    // over the whole screen beneath it, shown only while the note is typed in.
    void expectTheEditorOnItsPage()
    {
        const bool portrait = main()->isPortrait();
        PagingScrollView* scroll = main()->scrollView();
        const double offset = scroll->contentOffset().x();
        const bool typing = editor()->getEditingState();
        const int page = portrait || !typing ? MainLayout::EditorPage : MainLayout::TypingPage;
        EXPECT_EQ(offset, MainLayout::pageOffset(page, portrait)) << "the editor's page";
        const MainLayout::Frames frames = MainLayout::resetScrollView(portrait, true);
        ASSERT_TRUE(frames.editor.has_value());
        QWidget* view = main()->editor()->view();
        EXPECT_EQ(scroll->visibleFrame(view), frames.editor->translated(-int(offset), 0)) << "the editor on screen";
        EXPECT_TRUE(view->isVisible());
        DimmingLayer* fade = main()->fadeView();
        EXPECT_EQ(scroll->visibleFrame(fade), MainLayout::lockPos(portrait, offset).fade.translated(-int(offset), 0))
            << "the dimming layer pinned to the screen";
        EXPECT_EQ(fade->isVisible(), typing);
        EXPECT_GT(scroll->children().indexOf(view), scroll->children().indexOf(fade)) << "the editor over the dimming";
    }
};

using PasteTurnTurned = InBothOrientations<PasteTurn>;

InterfaceOrientation other(InterfaceOrientation o)
{
    return o == InterfaceOrientation::Portrait ? InterfaceOrientation::LandscapeRight : InterfaceOrientation::Portrait;
}

} // namespace

TEST_P(PasteTurnTurned, TenThousandLinesPastedThenTheWindowTurnedKeepTheEditorOnItsPage)
{
    tap(list()->findChild<UIButtonWithLongTap*>());
    ASSERT_EVENTUALLY(editor() && editor()->memoData() && main()->isShowTextView());
    ASSERT_EVENTUALLY(editor()->body()->hasFocus());
    QCoreApplication::processEvents();

    QStringList lines;
    for (int i = 1; i <= 10000; ++i)
        lines << QStringLiteral("line %1 of the pasted text").arg(i);
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    QTest::sendKeyEvent(QTest::Click, top()->windowHandle(), Qt::Key_V, QString(), Qt::ControlModifier);
    QCoreApplication::processEvents();
    auto* body = qobject_cast<QTextEdit*>(editor()->body()->widget());
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->toPlainText().contains(QStringLiteral("line 10000 of the pasted text")));
    expectTheEditorOnItsPage();

    for (InterfaceOrientation to : {other(GetParam()), GetParam(), other(GetParam())}) {
        SCOPED_TRACE(to == InterfaceOrientation::Portrait ? "turned to portrait" : "turned to landscape");
        ASSERT_TRUE(turnTo(to));
        // Later turns of the event loop (the paste's layout, animations) change nothing.
        QTest::qWait(300);
        QCoreApplication::processEvents();
        expectTheEditorOnItsPage();
    }
    shot(QStringLiteral("pasted-then-turned"));
}

VQ_IN_BOTH_ORIENTATIONS(PasteTurnTurned);
