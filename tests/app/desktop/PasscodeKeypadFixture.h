#pragma once
// The application fixture with the passcode keypad's presses and keys as a
// user makes them, and the way to the keypad from a folder's Lock switch.

#include "AppFixture.h"
#include "Eventually.h"

#include "platform/popover/NavController.h"
#include "settings/folders/DecoratedTable.h"
#include "settings/folders/FolderSettingDlg.h"
#include "settings/folders/FolderSettingModel.h"
#include "settings/folders/FolderSettingsView_Basic.h"
#include "settings/passcode/PasscodeView.h"

#include <QCoreApplication>
#include <QTest>

class PasscodeKeypadFixture : public AppFixture {
protected:
    // A press of the mouse where the control is on the window.
    void press(QWidget* control, QPoint at)
    {
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, control->mapTo(top(), at));
        QCoreApplication::processEvents();
    }
    void typeDigits(const char* digits)
    {
        for (const char* c = digits; *c; ++c)
            QTest::keyClick(top()->windowHandle(), Qt::Key(Qt::Key_0 + (*c - '0')));
        QCoreApplication::processEvents();
    }

    // A folder's options with its Lock switch off, and the keypad its press shows.
    struct FolderLock {
        NavController* nav = nullptr;
        FolderSettingDlg* dlg = nullptr;
        int folderIdx = 0;
        FolderSettingsView_Basic* basic = nullptr;
        DecoratedTable* table = nullptr;
    };
    // The folder's options opened, the Lock switch (off) scrolled by the wheel
    // until it shows, then pressed; fatal when the keypad does not show.
    void pressFolderLock(const QString& folderTitle, FolderLock& out)
    {
        out.nav = openFolderOptions(folderTitle);
        ASSERT_NE(out.nav, nullptr);
        out.dlg = qobject_cast<FolderSettingDlg*>(out.nav->top());
        ASSERT_NE(out.dlg, nullptr);
        out.folderIdx = out.dlg->model().folder().idx();
        out.basic = out.dlg->viewBasic();
        out.table = out.basic->table();
        DecoratedTable* table = out.table;
        const TableIndex lock = out.basic->indexOf(FolderSettings::BasicRow::Lock);
        ASSERT_TRUE(lock.isValid());
        ASSERT_FALSE(table->row(lock).switchOn);
        for (int i = 0; i < 8 && table->switchRect(lock).bottom() > table->viewport()->height(); ++i)
            wheel(table->viewport(), table->viewport()->rect().center(), QPoint(0, -120));
        press(table->viewport(), table->switchRect(lock).center());
        PasscodeView* pad = nullptr;
        ASSERT_EVENTUALLY((pad = out.basic->findChild<PasscodeView*>()) != nullptr && pad->isVisible());
    }
};
