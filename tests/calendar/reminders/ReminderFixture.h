#pragma once
// A temporary data home with a copy of the reminder vdir (lists "home" and
// "shop", read-only "shared"), a granted store on it, and a fake note list
// that records what the reminder editor tells its owner.

#include "calendar/reminders/ReminderEditState.h"
#include "TempHome.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

struct FakeNoteList : Reminders::ReminderEditHost {
    struct Call { int code; QString extra; };
    QList<Call> answers;
    int reloadFlagsSet = 0;   // times both reload flags were set
    int listRefresh = 0;
    bool onlyEdited = false;
    QStringList recent;       // "edited:<id>" or "viewed:<id>"
    QStringList removedRecent;
    QStringList errors;
    QStringList log;          // order of owner-visible steps

    void responseReminderDlg(int code, const QString& extra) override
    {
        answers.append({code, extra});
        log << QStringLiteral("answer%1").arg(code);
    }
    void setReloadFlags() override { ++reloadFlagsSet; log << QStringLiteral("flags"); }
    void setListRefresh() override { ++listRefresh; log << QStringLiteral("refresh"); }
    bool recentListOnlyEdited() const override { return onlyEdited; }
    void addRecentReminder(const QString&, const QString& id, bool isEdited, bool) override
    {
        recent << (isEdited ? QStringLiteral("edited:") : QStringLiteral("viewed:")) + id;
    }
    void removeRecentReminder(const QString& id) override { removedRecent << id; }
    void showError(const QString& text) override { errors << text; log << QStringLiteral("error"); }
};

class ReminderStoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<Reminders::ReminderEditState> open(const QString& id);

    TempHome home;
    QString root;
    std::shared_ptr<CalendarStore::EventStore> store;
    FakeNoteList list;
};
