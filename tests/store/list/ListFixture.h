#pragma once
// Shared set-up of the list and month tests: an upgraded store in a temporary
// home emptied of the template's rows, the clock pinned to 2026-06-09 10:00 in
// Seoul (a zone without summer time), the toolkit object, and helpers to add
// folders and notes and to run list requests.

#include "NoticeRecorder.h"
#include "StoreTestSupport.h"

#include "store/DBAccess.h"

#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QVariant>
#include <optional>

#include <ostream>

// Readable test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace ListTest {

// Seconds of a Seoul wall time.
double seoul(int y, int mo, int d, int h = 0, int mi = 0, int s = 0);

// A note row to insert; unset dates stay NULL.
struct NoteRow {
    QString title;
    int kind = 0;
    int folder = 0;
    std::optional<double> regdate;
    std::optional<double> createdate;
    std::optional<double> duedate;
    int nodate = 1;
    int checked = 0;
    int status = 0;
    int priority = 0;
    QString text;
    std::optional<QString> summary;
    QString tagids;
};

// A row with the common fields (the rest at their defaults).
NoteRow row(const QString& title, int kind, int folder, std::optional<double> regdate,
            std::optional<double> createdate, std::optional<double> duedate, int nodate = 1, int checked = 0,
            int status = 0, int priority = 0, const QString& text = {});

// Records notices and waits for them.
using Notices = ::NoticeRecorder;

class ListFixture : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    DBAccess& db() { return *gDBAccess; }
    // A folder row (then the folder cache is rebuilt).
    void addFolder(int idx, const QString& title, bool lock = false, int listorder = 0, int listorder2 = 0,
                   int listviewmode = 0, int type = 0, int filter = 0x1111, const QString& calendarId = {});
    // The new note's idx.
    int addNote(const NoteRow& row);
    // A taglist row.
    void addTag(int idx, const QString& name);

    // Runs a list request that completes at once and answers the titles in
    // list order; fails the test when "NOTI_LOADNOTELIST" did not come once.
    QStringList titles(int folderIdx, int tab = 0, std::optional<int> filter = std::nullopt,
                       const QString& search = {}, const QString& tag = {}, std::optional<double> begin = {},
                       std::optional<double> end = {});
    // The filter the note list passes for a folder.
    int filterOf(int folderIdx);

    static QStringList titlesOf(const QList<Data_Note>& items);

    // Device calendar: writes an .ics item into the folder `calendar` of the
    // device's vdir (made with its display name on first use).
    void writeDeviceItem(const QString& calendar, const QString& uid, const QString& body);
    // Runs the access flow (both kinds granted); true when it finished.
    bool grantDeviceAccess();
    // Waits until the reminder store's worker ran everything queued so far.
    void drainReminderWorker();
    QString vdir() const;

    bool ownFunction_ = false;
};

} // namespace ListTest
