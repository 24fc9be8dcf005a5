// A folder renamed in its settings, opened from the list header's title or
// from the folder panel's Edit Folders, in the running app: after Done the
// header shows the new title at once, as the folder's tile does, not only
// once another folder was shown in between; a rename in Edit Folders reaches
// the header with its save, however Edit Folders is closed then.

#include "AppFixture.h"
#include "Eventually.h"

#include "list/view/ListView.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "settings/folders/FolderSettingDlg.h"
#include "settings/folders/FolderSettingsView_Basic.h"
#include "shell/adapters/ListPanelAdapter.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>

namespace {

constexpr int kMyNotes = 1;   // the first folder of a new store

class FolderRenameHeader : public InBothOrientations<AppFixture> {
protected:
    void type(const QString& text)
    {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, top()->windowHandle(),
                                c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    QString storedTitle() const
    {
        const auto folder = gDBAccess->getFolderWithIdx(kMyNotes);
        return folder ? folder->title() : QString();
    }
    // In the folder's settings: the title field clicked, its text selected
    // (Ctrl+A) and typed over, then Done.
    void retitle(NavController* nav, FolderSettingDlg* dlg, const QString& title)
    {
        QLineEdit* field = dlg->viewBasic()->titleField();
        ASSERT_EVENTUALLY(field->isVisible() && !nav->isAnimating());
        tap(field);
        ASSERT_TRUE(field->hasFocus());
        QTest::sendKeyEvent(QTest::Click, top()->windowHandle(), Qt::Key_A, QString(), Qt::ControlModifier);
        type(title);
        ASSERT_EQ(field->text(), title);
        QAbstractButton* done = nav->rightButton();
        ASSERT_TRUE(done);
        tap(done);
    }
};

} // namespace

TEST_P(FolderRenameHeader, TheHeaderShowsTheNewTitleAfterDone)
{
    main()->showFolder(kMyNotes);
    ASSERT_EVENTUALLY(list()->folderIdx() == kMyNotes && !list()->isLoading());
    QLabel* header = list()->titleLabel();
    ASSERT_TRUE(header && header->isVisible());
    const QString before = header->text();
    ASSERT_FALSE(before.isEmpty());

    // The header's title opens the folder's settings.
    tap(header);
    QPointer<Popover> pop = static_cast<ListPanelAdapter*>(main()->listPanel())->settingsPopover();
    ASSERT_TRUE(pop);
    ASSERT_EVENTUALLY(pop->isVisible());
    auto* nav = pop->findChild<NavController*>();
    auto* dlg = pop->findChild<FolderSettingDlg*>();
    ASSERT_TRUE(nav && dlg);
    const QString renamed = QStringLiteral("Garden Plans");
    retitle(nav, dlg, renamed);

    // The store has it, the list has read the folder again: the header says it.
    ASSERT_EVENTUALLY(storedTitle() == renamed && (!pop || !pop->isVisible()) && !list()->isLoading() &&
                      list()->currentFolder() && list()->currentFolder()->title() == renamed);
    QCoreApplication::processEvents();
    EXPECT_EQ(header->text(), renamed);
    shot(QStringLiteral("folder-renamed-header"));
}

TEST_P(FolderRenameHeader, TheHeaderShowsTheNewTitleAfterARenameInEditFolders)
{
    main()->showFolder(kMyNotes);
    ASSERT_EVENTUALLY(list()->folderIdx() == kMyNotes && !list()->isLoading());
    QLabel* header = list()->titleLabel();
    ASSERT_TRUE(header && header->isVisible());

    // Edit Folders, the folder's Options, the title typed over, Done.
    NavController* nav = openFolderOptions(QStringLiteral("My Notes"));
    ASSERT_NE(nav, nullptr);
    QPointer<Popover> pop = folders()->popover();
    auto* dlg = qobject_cast<FolderSettingDlg*>(nav->top());
    ASSERT_NE(dlg, nullptr);
    const QString renamed = QStringLiteral("Garden Plans");
    retitle(nav, dlg, renamed);
    ASSERT_EVENTUALLY(nav->depth() == 1 && !nav->isAnimating());
    // Edit Folders' own Done.
    QAbstractButton* done = nav->leftButton();
    ASSERT_TRUE(done && done->isVisible());
    tap(done);

    ASSERT_EVENTUALLY(storedTitle() == renamed && (!pop || !pop->isVisible()));
    ASSERT_EVENTUALLY_EQ(header->text().toStdString(), renamed.toStdString());
    shot(QStringLiteral("folder-renamed-in-edit-folders-header"));
}

TEST_P(FolderRenameHeader, TheHeaderFollowsARenameInEditFoldersClosedByAClickOutside)
{
    main()->showFolder(kMyNotes);
    ASSERT_EVENTUALLY(list()->folderIdx() == kMyNotes && !list()->isLoading());
    QLabel* header = list()->titleLabel();
    ASSERT_TRUE(header && header->isVisible());

    // Edit Folders, the folder's Options, the title typed over, the Options' Done.
    NavController* nav = openFolderOptions(QStringLiteral("My Notes"));
    ASSERT_NE(nav, nullptr);
    QPointer<Popover> pop = folders()->popover();
    auto* dlg = qobject_cast<FolderSettingDlg*>(nav->top());
    ASSERT_NE(dlg, nullptr);
    const QString renamed = QStringLiteral("Garden Plans");
    retitle(nav, dlg, renamed);
    ASSERT_EVENTUALLY(storedTitle() == renamed && nav->depth() == 1 && !nav->isAnimating());

    // Edit Folders still open: the header says what the tile says.
    ASSERT_EVENTUALLY_EQ(header->text().toStdString(), renamed.toStdString());
    EXPECT_EQ(folders()->itemForFolder(kMyNotes)->folderData().title(), renamed);

    // A click outside Edit Folders closes it; the header keeps the new title.
    ASSERT_TRUE(pop && pop->isVisible());
    const QPoint outside(6, 6);
    ASSERT_FALSE(pop->panelRect().contains(pop->mapFrom(top(), outside)));
    QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, outside);
    ASSERT_EVENTUALLY(!pop || !pop->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(header->text(), renamed);
    shot(QStringLiteral("folder-renamed-in-edit-folders-clicked-outside"));
}

VQ_IN_BOTH_ORIENTATIONS(FolderRenameHeader);
