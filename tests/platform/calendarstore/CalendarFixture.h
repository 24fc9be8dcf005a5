#pragma once
// Shared set-up of the calendar store tests: a temporary home holding a copy
// of the hand-written vdir in data/vdir, the clock pinned to
// 2026-12-12 12:00 in Seoul, and helpers to wait for the store's worker.

#include "platform/calendarstore/EventStore.h"

#include "TempHome.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace CalendarStoreTest {

// Seconds of a local (Seoul) wall time.
double local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0);

QByteArray readAll(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

// Collects the warnings logged while it lives.
class WarningCollector {
public:
    WarningCollector();
    ~WarningCollector();
    QStringList warnings() const;
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A store on the copied vdir with access to both kinds granted.
    std::unique_ptr<CalendarStore::EventStore> openStore(bool watch = false);
    // Asks for access and waits for the answer.
    static bool requestAccess(CalendarStore::EventStore& store, CalendarStore::EntityType type,
                              QString* error = nullptr);
    // Fetches and waits for the completion.
    static QList<CalendarStore::ReminderItem> fetch(CalendarStore::EventStore& store,
                                                    const CalendarStore::ReminderPredicate& p);

    QString path(const QString& relative) const { return root + QLatin1Char('/') + relative; }

    TempHome home;
    QString root;
};

} // namespace CalendarStoreTest
