// The ways out of the running app's sheets, as a user tries them: the
// editor's share sheet (mail or print, no cancel button) goes by Escape, by a
// click on the dim area and by another press of share, with nothing mailed or
// printed; Escape in the list's Choose Folder, after a folder was picked,
// moves nothing; Escape in the drawing dialog, once its question is answered
// with Discard, leaves it as its Cancel does, attaching nothing; Escape still closes the settings sheet after a page was
// left by Escape.

#include "AppFixture.h"
#include "ChooserRows.h"
#include "Eventually.h"

#include "editor/content/NoteContent.h"
#include "editor/drawing/CanvasView.h"
#include "editor/drawing/DrawDlg.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "list/model/NoteListLoader.h"
#include "list/view/ListTopBar.h"
#include "list/view/ListView.h"
#include "model/Data_Note.h"
#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "platform/ui/AlertOverlay.h"
#include "settings/folderlist/EditFolderListDlg.h"
#include "shell/main/MainChildren.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

namespace {

class SheetWayOut : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The sheets the user meets: the in-window ones, not scripted answers.
        AlertPresenter::setCurrent(nullptr);
    }
    static bool dialogShown()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w) && w->isVisible())
                return true;
        return false;
    }
    static QStringList messageFiles()
    {
        return QDir(DataHome::documents()).entryList({QStringLiteral("*.eml")}, QDir::Files);
    }
    void click(const QPoint& inTop)
    {
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, inTop);
        QCoreApplication::processEvents();
    }
    QString bodyText() const
    {
        auto* edit = qobject_cast<QTextEdit*>(editor()->body()->widget());
        return edit ? edit->document()->toPlainText() : QString();
    }
    static int addFolder(const QString& title)
    {
        return gDBAccess->insertFolderWithTitle(title, {}, {}, 1, 1, false, 0, 16, 0, 1, 1, 0, true, 0, 1, 0x1111);
    }
};

using SheetWayOutTurned = InBothOrientations<SheetWayOut>;

} // namespace

TEST_P(SheetWayOutTurned, TheShareSheetGoesByEscapeAndAClickOutsideSendingNothing)
{
    Data_Note note = typedItem(0, QStringLiteral("Harbor lesson"));
    ASSERT_TRUE(openStored(note, QStringLiteral("Harbor lesson\nbring the charts")));
    DrawnButton* share = editor()->button(QStringLiteral("share"));
    ASSERT_NE(share, nullptr);
    ASSERT_EVENTUALLY(share->isVisible() && share->isEnabled());
    const QPoint shareAt = share->mapTo(top(), share->rect().center());

    enum class Way { Escape, DimTopLeft, DimBottomLeft, DimMiddle, ShareAgain };
    struct Case {
        Way way;
        const char* name;
    };
    const Case cases[] = {
        {Way::Escape, "Escape"},
        {Way::DimTopLeft, "a click on the dim area, top left"},
        {Way::DimBottomLeft, "a click on the dim area, bottom left"},
        {Way::DimMiddle, "a click on the dim area, in the middle"},
        {Way::ShareAgain, "another press of share"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click(shareAt);
        AlertOverlay* sheet = nullptr;
        ASSERT_EVENTUALLY((sheet = shownAlert()) != nullptr);
        ASSERT_TRUE(sheet->buttonRect(1).isValid()) << "two buttons: mail and print";
        EXPECT_FALSE(sheet->buttonRect(2).isValid()) << "and no cancel button";
        if (c.way == Way::Escape)
            shot(QStringLiteral("share-sheet-open"));
        const QRect box(sheet->mapTo(top(), sheet->boxRect().topLeft()), sheet->boxRect().size());
        const QRect area(sheet->mapTo(top(), QPoint(0, 0)), sheet->size());
        QPoint at;
        switch (c.way) {
        case Way::Escape: pressEscape(); break;
        case Way::DimTopLeft: at = area.topLeft() + QPoint(30, 30); break;
        case Way::DimBottomLeft: at = area.bottomLeft() + QPoint(30, -30); break;
        case Way::DimMiddle: at = area.center(); break;
        case Way::ShareAgain: at = shareAt; break;
        }
        if (c.way != Way::Escape) {
            ASSERT_FALSE(box.contains(at)) << "a dim place, outside the sheet";
            click(at);
        }
        ASSERT_EVENTUALLY(shownAlert() == nullptr);
        if (c.way == Way::Escape)
            shot(QStringLiteral("share-sheet-after-escape"));
        // Nothing was chosen: no print dialog, no mail or its message, and
        // the note stays open.
        QCoreApplication::processEvents();
        EXPECT_FALSE(dialogShown());
        EXPECT_TRUE(messageFiles().isEmpty()) << messageFiles().join(' ').toStdString();
        EXPECT_TRUE(shownAlert() == nullptr);
        ASSERT_TRUE(editor() && editor()->memoData());
        EXPECT_EQ(editor()->memoData()->idx(), note.idx());
    }
    // Each time the editor heard the answer: share opens its sheet again.
    click(shareAt);
    ASSERT_EVENTUALLY(shownAlert() != nullptr);
    pressEscape();
    ASSERT_EVENTUALLY(shownAlert() == nullptr);
}

TEST_P(SheetWayOutTurned, EscapeInChooseFolderAfterPickingAFolderMovesNothing)
{
    const int harbor = addFolder(QStringLiteral("Harbor"));
    const int invoices = addFolder(QStringLiteral("Invoices"));
    ASSERT_GT(harbor, 0);
    ASSERT_GT(invoices, 0);
    Data_Note note = typedItem(0, QStringLiteral("Plant tulip bulbs"), harbor);
    ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(note, QStringLiteral("Plant tulip bulbs"), QString()));
    main()->showFolder(0);
    main()->showFolder(harbor);
    ASSERT_EVENTUALLY(list()->folderIdx() == harbor && !list()->isLoading() && !list()->noteArray().isEmpty());
    const int noteIdx = list()->noteArray().first().idx();

    ListTopBar* bar = list()->topBar();
    selectFirstInEditMode(*list());
    ASSERT_EQ(list()->selectNoteCount(), 1);

    tap(list()->selectMoveButton());
    NavController* nav = shownFolderChooser(*bar);
    ASSERT_NE(nav, nullptr);
    auto* chooser = qobject_cast<EditFolderListDlg*>(nav->root());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(nav->barTitle(), LocalizedString(QStringLiteral("21_11")));
    const std::optional<QPoint> pick = folderRowInWindow(*chooser, invoices, *top());
    ASSERT_TRUE(pick);
    QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, *pick);
    QCoreApplication::processEvents();
    ASSERT_EVENTUALLY(chooser->logic().selIdx() == invoices);
    shot(QStringLiteral("choose-folder-picked"));

    pressEscape();
    ASSERT_EVENTUALLY(bar->popover() == nullptr || !bar->popover()->isVisible());
    // A move would have been queued on the list's worker before this.
    bool reached = false;
    list()->loader()->runOnWorker([] {}, [&reached] { reached = true; });
    ASSERT_EVENTUALLY(reached);
    QCoreApplication::processEvents();
    const std::optional<Data_Note> stored = gDBAccess->getNoteWithIdx(noteIdx);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->folderidx(), harbor) << "Escape is Cancel: the note stays where it was";
    shot(QStringLiteral("choose-folder-after-escape"));
    bar->editNoteList(false);
}

// The drawing dialog covers the window: Escape there asks before the drawn
// line is dropped; Discard then closes it as its Cancel does, attaching nothing.
TEST_P(SheetWayOutTurned, EscapeInTheDrawingDialogAsksThenLeavesAsItsCancel)
{
    Data_Note note = typedItem(0, QStringLiteral("Harbor sketch"));
    ASSERT_TRUE(openStored(note, QStringLiteral("Harbor sketch")));
    DrawDlg* dlg = openDrawing();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EVENTUALLY(shownPopover() == nullptr);
    // A line across the page, as the mouse draws it.
    CanvasView* canvas = dlg->canvas();
    QWindow* win = top()->windowHandle();
    QTest::mousePress(win, Qt::LeftButton, {}, canvas->mapTo(top(), QPoint(200, 120)));
    for (int x = 220; x <= 600; x += 20)
        QTest::mouseMove(win, canvas->mapTo(top(), QPoint(x, 120)));
    QTest::mouseRelease(win, Qt::LeftButton, {}, canvas->mapTo(top(), QPoint(600, 120)));
    QCoreApplication::processEvents();
    ASSERT_TRUE(canvas->isChange()) << "the line was drawn";
    shot(QStringLiteral("drawing-before-escape"));

    pressEscape();
    AlertOverlay* question = nullptr;
    ASSERT_EVENTUALLY((question = shownAlert()) != nullptr);
    EXPECT_EQ(drawing(), dlg);
    shot(QStringLiteral("drawing-escape-question"));
    click(question->mapTo(top(), question->buttonRect(0).center()));
    ASSERT_EVENTUALLY(drawing() == nullptr);
    shot(QStringLiteral("drawing-after-escape"));
    ASSERT_TRUE(editor() && editor()->memoData());
    EXPECT_EQ(editor()->memoData()->idx(), note.idx()) << "the note stays open";
    EXPECT_FALSE(bodyText().contains(QChar(NoteContent::kObject))) << "nothing attached";
}

// A page left by Escape takes the keyboard with it; the page below keeps it,
// so the next Escape closes the sheet as its Done does.
TEST_P(SheetWayOutTurned, EscapeBackFromASettingsPageThenEscapeClosesTheSheet)
{
    for (const HubRows::Action action : {HubRows::Action::Passcode, HubRows::Action::General}) {
        SCOPED_TRACE(int(action));
        NavController* nav = pressHubRow(action);
        ASSERT_NE(nav, nullptr);
        ASSERT_EVENTUALLY(nav->depth() == 2 && !nav->isAnimating());
        pressEscape();
        ASSERT_EVENTUALLY(nav->depth() == 1 && !nav->isAnimating());
        QCoreApplication::processEvents();
        shot(QStringLiteral("settings-after-escape-back"));
        pressEscape();
        ASSERT_EVENTUALLY(main()->presentedSheet() == nullptr);
    }
}

VQ_IN_BOTH_ORIENTATIONS(SheetWayOutTurned);
