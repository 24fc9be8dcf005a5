#pragma once
// A started store on a temporary home, a calendar in a zone with daylight
// saving (Europe/Berlin) and a pinned clock, with helpers to make repeating
// to-dos and anniversaries and to read back what the roll-forward made.

#include "StoreTestSupport.h"

#include "DatesTestSupport.h"
#include "calendar/todo/TodoManager.h"
#include "store/DBAccess.h"
#include "toolkit/dates/FunctionDates.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

inline constexpr const char* kZone = "Europe/Berlin";

// A repeating note to make.
struct RepeatSetup {
    int kind = 1;          // 1 to-do, 3 anniversary
    int mode = 1;          // repeatmode
    int unit = 0;          // repeatunit
    int count = 1;         // repeatcount
    bool allDay = false;
    QString weekDays;      // "MT" style flags: M T W R F S U (Monday first)
    bool lunar = false;    // anniversaries: lunar text from the due date
    double due = 0;
};

class RollForwardTest : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pins now to a local wall time of kZone.
    void pin(int y, int mo, int d, int h = 0, int mi = 0);
    static double at(int y, int mo, int d, int h = 0, int mi = 0) { return localTime(kZone, y, mo, d, h, mi); }
    static QString wall(double t);   // "yyyy-MM-dd HH:mm" in kZone

    // Inserts a repeating note (alarm on, 10 minutes before, every day, sound 3)
    // titled `title` in folder 0 with a text; returns its idx.
    int add(const QString& title, const RepeatSetup& setup);
    int addAccount(const QString& name, int syncsite);

    TodoManager::Report run();
    TodoManager::Report run(const AttachmentCopy::FileCopier& copier);

    // Stored notes titled `title` other than the source, by due date.
    QList<Data_Note> copiesOf(const QString& title, int sourceIdx);
    QStringList wallTimes(const QList<Data_Note>& notes);
    Data_Note note(int idx);

    QString scalar(const QString& sql) { return TestDB::scalar(dbPath(), sql); }
    int scalarInt(const QString& sql) { return scalar(sql).toInt(); }
    // Writes a small file (and its thumbnail) into an attachment folder.
    void touch(const QString& folder, const QString& name);
    // File names in an attachment folder, sorted.
    QStringList filesIn(const QString& folder);

    std::unique_ptr<FunctionDates> dates;
};
