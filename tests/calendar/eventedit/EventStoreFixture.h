#pragma once
// The event store the editor's tests work on: a calendars folder in a
// temporary home, access granted as the user grants it. Its folders are not
// watched: a test rereads them when it means to.

#include "platform/calendarstore/EventStore.h"
#include "platform/core/Clock.h"
#include "platform/defaults/UserDefaults.h"
#include "TempHome.h"

#include <QSemaphore>
#include <gtest/gtest.h>

#include <memory>

template <class Base = ::testing::Test>
class EventStoreFixture : public Base {
protected:
    // The clock fixed at `now`, then the store opened on the home.
    void openStore(double now)
    {
        using namespace CalendarStore;
        Clock::setFixed(now);
        UserDefaults::standard().open();
        EventStore::resetAuthorization();
        root = home.file(QStringLiteral("Calendars"));
        EventStore::Options o;
        o.rootFolder = root;
        o.watchFolders = false;
        store = std::make_shared<EventStore>(o);
        QSemaphore done;
        store->requestAccessToEntityType(EntityType::Event, [&](bool, const QString&) { done.release(); });
        ASSERT_TRUE(done.tryAcquire(1, 10000));
    }
    void TearDown() override
    {
        store.reset();
        CalendarStore::EventStore::resetAuthorization();
        Clock::reset();
    }

    TempHome home;
    QString root;
    std::shared_ptr<CalendarStore::EventStore> store;
};
