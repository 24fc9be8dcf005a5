// Edit Folders in the running app with folders of five-digit counts and more
// folders than its popover shows at once: beside the scroll bar, each row
// still shows the first letters of its name, cut with an ellipsis, and its
// count whole, all of it inside the room the row gives its title.

#include "AppFixture.h"
#include "Eventually.h"

#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "settings/folderlist/EditFolderListDlg.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/controls/GroupedTable.h"

#include <QFontMetrics>
#include <QScrollBar>

namespace {

class EditFoldersCounts : public InBothOrientations<AppFixture> {
protected:
    // A folder with the given icon (0 none) whose stored count is `count`
    // (the count as the store keeps it, without that many notes).
    static int storeFolder(const QString& title, int icon, int count)
    {
        const int idx = gDBAccess->insertFolderWithTitle(title, {}, {}, icon, 2, false, 0, 16, 0, 0, 0, 0, true, 0,
                                                         0, 0x1111);
        if (idx >= 1 &&
            !gDBAccess->exec(QStringLiteral("UPDATE notefolder SET itemcount=%1 WHERE idx=%2").arg(count).arg(idx)))
            return -1;
        return idx;
    }
};

} // namespace

TEST_P(EditFoldersCounts, FiveDigitCountsKeepTheNamesFirstLettersBesideTheScrollBar)
{
    struct Counted {
        QString name;
        int icon;
        int count;
    };
    // A row with an icon has the narrowest title; one without, a wider one.
    const QList<Counted> counted = {{QStringLiteral("Invoices"), 12, 84783},
                                    {QStringLiteral("Travel Diary"), 0, 14748}};
    for (const Counted& c : counted)
        ASSERT_GE(storeFolder(c.name, c.icon, c.count), 1);
    for (const char* more : {"Trips", "Recipes", "Garden", "Letters"})
        ASSERT_GE(storeFolder(QString::fromLatin1(more), 0, 0), 1);

    tap(folders()->editFoldersButton());
    ASSERT_EVENTUALLY(folders()->popover() && qobject_cast<NavController*>(folders()->popover()->content()));
    auto* nav = qobject_cast<NavController*>(folders()->popover()->content());
    auto* list = qobject_cast<EditFolderListDlg*>(nav->root());
    ASSERT_NE(list, nullptr);
    GroupedTable* table = list->table();
    (void)table->viewport()->grab();   // the rows as drawn
    ASSERT_TRUE(table->verticalScrollBar()->isVisible()) << "the list needs its scroll bar";

    const QFontMetrics fm(FunctionAppearance::defaultBoldFontWithSize(14));
    for (const Counted& c : counted) {
        SCOPED_TRACE(c.name.toStdString());
        int row = -1;
        for (int r = 0; r < list->logic().rowCount(); ++r)
            if (list->logic().rowTitle(r).startsWith(c.name))
                row = r;
        ASSERT_GE(row, 0);
        const QString shown = list->shownTitle(row);
        const QString count = QStringLiteral(" (%1)").arg(c.count);
        ASSERT_TRUE(shown.endsWith(count)) << "drawn: " << shown.toStdString();
        const QString name = shown.chopped(count.size());
        ASSERT_TRUE(name.endsWith(QChar(0x2026))) << "drawn: " << shown.toStdString();
        EXPECT_GE(name.size(), 2) << "no letter of the name: " << shown.toStdString();
        EXPECT_TRUE(c.name.startsWith(name.chopped(1))) << "drawn: " << shown.toStdString();
        EXPECT_LE(fm.horizontalAdvance(shown), list->shownTitleRoom(row)) << "drawn: " << shown.toStdString();
    }
    shot(QStringLiteral("edit-folders-five-digit-counts"));
}

VQ_IN_BOTH_ORIENTATIONS(EditFoldersCounts);
