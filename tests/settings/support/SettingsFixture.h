#pragma once
// Shared set-up of the settings screen tests: a store in a temporary home with
// no folders, the toolkit object, settings cleared, transitions off, scripted
// alerts; helpers to add folders and notes and to write a screen's picture.

#include "StoreTestSupport.h"

#include "platform/ui/Alerts.h"

#include <QString>
#include <QWidget>

#include <memory>

class SettingsFixture : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    int addFolder(const QString& title, int type = 0, bool lock = false, int theme = 0, int icon = 0);
    int addNote(int folder, const QString& title, const QString& tags = {});
    int noteCount(int folder) const;
    static void settle();
    // Writes the widget into $VQ_TEST_OUTPUT/settings/<name>.png.
    static void png(QWidget* w, const QString& name);

    std::unique_ptr<ScriptedAlerts> alerts;
};
