// Every settings page and sheet of the running app can be left the ways a
// desktop user tries: its Cancel (or Back), its Done, and Escape.

#include "AppFixture.h"
#include "Eventually.h"

#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "settings/folderlist/EditFolderListDlg.h"
#include "settings/hub/HubRows.h"
#include "settings/hub/SetupDlg.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "toolkit/controls/DrawnButton.h"

#include <QAbstractButton>

namespace {

using HubRows::Action;

enum class Way { Left, Right, Escape };

const char* wayName(Way w)
{
    switch (w) {
    case Way::Left: return "left item";
    case Way::Right: return "right item";
    case Way::Escape: return "Escape";
    }
    return "";
}

// The hub row of an action.
std::pair<int, int> hubRow(Action action)
{
    const QList<HubRows::Section> sections = HubRows::sections();
    for (int s = 0; s < sections.size(); ++s)
        for (int r = 0; r < sections[s].rows.size(); ++r)
            if (sections[s].rows[r].action == action)
                return {s, r};
    return {-1, -1};
}

class LeavingScreens : public AppFixture {
protected:
    // Leaves the stack's top screen one way. False when the screen offers no
    // such item (a right item that neither confirms nor cancels).
    bool leave(NavController* nav, Way way)
    {
        NavScreen* top = nav->top();
        switch (way) {
        case Way::Left:
            if (!nav->leftButton())
                return false;
            nav->leftButton()->click();
            break;
        case Way::Right: {
            const BarItem::Kind k = top->rightItem().kind;
            if (k != BarItem::Kind::Done && k != BarItem::Kind::Cancel && k != BarItem::Kind::Save)
                return false;
            nav->rightButton()->click();
            break;
        }
        case Way::Escape: pressEscape(); break;
        }
        QCoreApplication::processEvents();
        return true;
    }

    FolderView* folders() const { return dynamic_cast<FolderView*>(main()->folderPanel()); }
};

} // namespace

TEST_F(LeavingScreens, EveryHubPageByCancelDoneAndEscape)
{
    const Action pages[] = {Action::About,    Action::General,    Action::Passcode,
                            Action::Todo,     Action::Calendars,  Action::Tags,
                            Action::Transfer, Action::FileBackup, Action::WifiBackup};
    main()->showSetup();
    NavController* nav = sheetStack();
    ASSERT_NE(nav, nullptr);
    auto* hub = qobject_cast<SetupDlg*>(nav->root());
    ASSERT_NE(hub, nullptr);
    for (Action page : pages) {
        for (Way way : {Way::Left, Way::Right, Way::Escape}) {
            const auto [section, row] = hubRow(page);
            SCOPED_TRACE(QStringLiteral("hub row %1/%2 by %3").arg(section).arg(row).arg(wayName(way)).toStdString());
            hub->tapRow(section, row);
            ASSERT_EVENTUALLY_EQ(nav->depth(), 2);
            ASSERT_EVENTUALLY(!nav->isAnimating());
            if (way == Way::Left)
                shot(QStringLiteral("hub-page-%1-%2").arg(section).arg(row));
            if (!leave(nav, way)) {
                nav->pop(false);
                continue;
            }
            ASSERT_EVENTUALLY_EQ(nav->depth(), 1);
            ASSERT_EQ(sheetStack(), nav) << "the hub itself stays";
        }
    }
}

TEST_F(LeavingScreens, TheHubSheetByDoneAndEscape)
{
    for (Way way : {Way::Right, Way::Escape}) {
        SCOPED_TRACE(wayName(way));
        main()->showSetup();
        NavController* nav = sheetStack();
        ASSERT_NE(nav, nullptr);
        ASSERT_TRUE(leave(nav, way));
        ASSERT_EVENTUALLY(main()->presentedSheet() == nullptr);
    }
}

TEST_F(LeavingScreens, EditFoldersAndFolderSettingsByCancelDoneAndEscape)
{
    FolderView* panel = folders();
    ASSERT_NE(panel, nullptr);
    auto open = [&]() -> NavController* {
        panel->editFoldersButton()->click();
        QCoreApplication::processEvents();
        return panel->popover() ? qobject_cast<NavController*>(panel->popover()->content()) : nullptr;
    };
    // The editor itself: Done and Escape close its popover.
    for (Way way : {Way::Left, Way::Escape}) {
        SCOPED_TRACE(wayName(way));
        NavController* nav = open();
        ASSERT_NE(nav, nullptr);
        ASSERT_TRUE(leave(nav, way));
        ASSERT_EVENTUALLY(panel->popover() == nullptr);
    }
    // The All-notes settings pushed from it: Cancel, Done and Escape go back.
    NavController* nav = open();
    ASSERT_NE(nav, nullptr);
    auto* editor = qobject_cast<EditFolderListDlg*>(nav->root());
    ASSERT_NE(editor, nullptr);
    for (Way way : {Way::Left, Way::Right, Way::Escape}) {
        SCOPED_TRACE(wayName(way));
        editor->optionForAllNote();
        ASSERT_EVENTUALLY_EQ(nav->depth(), 2);
        ASSERT_TRUE(leave(nav, way));
        ASSERT_EVENTUALLY_EQ(nav->depth(), 1);
        ASSERT_NE(panel->popover(), nullptr) << "the editor stays open";
    }
}

TEST_F(LeavingScreens, TheCalendarsPageBandIsTheTablesGround)
{
    main()->showSetup();
    NavController* nav = sheetStack();
    ASSERT_NE(nav, nullptr);
    const auto [section, row] = hubRow(Action::Calendars);
    qobject_cast<SetupDlg*>(nav->root())->tapRow(section, row);
    ASSERT_EVENTUALLY_EQ(nav->depth(), 2);
    ASSERT_EVENTUALLY(!nav->isAnimating());
    const QImage picture = window()->grab().toImage();
    shot(QStringLiteral("hub-calendars"));
    // Left of the header's text, in the 60-point band above the rows.
    const QPoint band = nav->top()->mapTo(window(), QPoint(8, 30));
    EXPECT_EQ(QColor(picture.pixel(band)), QColor(239, 239, 244));
}
