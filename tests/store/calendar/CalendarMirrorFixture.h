#pragma once
// Shared set-up of the store's calendar tests: a fresh store (first start,
// upgraded) in a temporary home, a copy of the hand-written vdir in data/vdir
// as the device calendar, the clock pinned to 2026-12-12 12:00 in Seoul, the
// toolkit object, and helpers to run the access flow and wait for notices.

#include "NoticeRecorder.h"
#include "StoreTestSupport.h"

#include "store/DBAccess.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QVariant>

namespace CalendarMirrorTest {

// Seconds of a Seoul wall time.
double seoul(int y, int mo, int d, int h = 0, int mi = 0, int s = 0);

using ::NoticeRecorder;

class MirrorFixture : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The device calendar folder (the vdir root) and one of its files.
    QString vdir(const QString& relative = {}) const;
    // Runs requestInitEventAndReminder and waits for "NOTI_INITEVENTANDREMINDER".
    // False when it did not arrive exactly once.
    bool runAccessFlow();
    // Waits until the reminder store's worker ran everything queued so far.
    void drainReminderWorker();

    // Every file of the vdir with its bytes.
    QHash<QString, QByteArray> snapshotVdir() const;
    // A notefolder column of a row, as text.
    QString folderColumn(int idx, const QString& column) const;
    int mirrorIdx(int type, const QString& identifier) const;

    DBAccess& db() { return *gDBAccess; }
    bool ownFunction_ = false;
};

} // namespace CalendarMirrorTest
