#pragma once
// A temporary store (upgraded, template folders removed) with fresh settings,
// an in-memory keychain, a pinned clock and a fixed list of device calendars.

#include "TempHome.h"

#include "settings/folders/FolderKind.h"
#include "settings/folders/FolderSettingModel.h"
#include "store/DBAccess.h"

#include <gtest/gtest.h>

#include <QString>
#include <memory>

class FoldersTest : public ::testing::Test {
public:
    static FolderSettings::DeviceCalendars devices();

protected:
    void SetUp() override;
    void TearDown() override;

    // An ordinary stored folder; its idx.
    int addFolder(const QString& title, int type = 0, int filter = 0x1111, bool lock = false);
    // A mirror folder row (type -3 or -4); its idx.
    int addMirror(const QString& title, int type, const QString& identifier);
    int scalar(const QString& sql) const;
    QString text(const QString& sql) const;
    QStringList hideList(int folderIdx) const;
    // Done / a confirmed delete as the dialog asks them, waiting for the
    // answer (nullopt: refused).
    using Answer = FolderSettings::FolderSettingModel::Answer;
    static std::optional<Answer> doneNow(FolderSettings::FolderSettingModel& m, const QString& titleText);
    static std::optional<Answer> deleteNow(FolderSettings::FolderSettingModel& m, int code);
    // Makes every later change of notefolder rows (UPDATE or INSERT) fail.
    void failFolderWrites(const char* what = "UPDATE");


    std::unique_ptr<TempHome> home;
    bool ownFunction_ = false;
};
