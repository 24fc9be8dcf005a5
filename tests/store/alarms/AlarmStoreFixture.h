#pragma once
// A store at the latest version emptied of the template's rows, the toolkit
// object, the clock pinned to Wednesday 2026-06-10 10:00 in Seoul (a zone
// without summer time), and helpers to add folders and notes.

#include "NoticeRecorder.h"
#include "StoreTestSupport.h"

#include "store/DBAccess.h"

#include <QMutex>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class NotificationScheduler;

namespace AlarmStoreTest {

// Seconds of a Seoul wall time.
double seoul(int y, int mo, int d, int h = 0, int mi = 0);
// Seconds -> "MM-dd HH:mm" in Seoul.
QString seoulText(double t);

// A to-do of the top folder made on 2026-06-01 at 8:00 and due at `due`,
// its alarm (when it has one) at the due time; a note to insert.
Data_Note alarmTodo(const QString& title, double due, bool alarm = true);

// One note row; fields the test does not set keep these values.
struct Row {
    int kind = 1;
    int folder = 0;
    std::optional<double> due;
    int nodate = 0;
    int checked = 0;
    int status = 0;
    int alarm = 1;
    int alarmvalunit = 1;
    int alarmvalcount = 0;
    int alarmeveryday = 0;
    int repeatmode = 0;
    int repeatunit = 0;
    int allDay = 0;
    QString title = QStringLiteral("item");
    QString extratext3;
};

// Records the notices of some names with their objects (any thread).
using Notices = ::NoticeRecorder;

class AlarmStoreFixture : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    DBAccess& db() { return *gDBAccess; }
    // A folder row, locked or not; its idx.
    int addFolder(bool locked);
    // A note row; its idx.
    int addNote(const Row& row);
    // A plain SQL statement on the store's connection.
    void sql(const QString& text);

    double now() const;

private:
    bool ownFunction_ = false;
};

// The same, with the notification scheduler and the store's alarm queries
// wired as the application wires them once the store is open.
class SchedulerFixture : public AlarmStoreFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds the row (its idx into idx) and plans its alarm as a save does;
    // fails the test when the row is not read back.
    void addPlanned(const Row& row, int& idx);

    std::unique_ptr<NotificationScheduler> scheduler_;
};

} // namespace AlarmStoreTest
