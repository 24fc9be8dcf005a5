// The position request with a fake source: fixes pass on, the time-out stops
// it, nothing is reported after stop.

#include "platform/location/LocationRequest.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for the position service. The request builds its source through the factory, so a test
// has no pointer of its own; last and the static counters let it reach the source and count calls
// from outside.
struct FakeSource : LocationSource {
    static inline FakeSource* last = nullptr;
    static inline int starts = 0;
    static inline int stops = 0;
    bool available = true;
    FakeSource() { last = this; }
    ~FakeSource() override
    {
        // A newer source may already have taken the slot, so the pointer is cleared just when it
        // still names this one.
        if (last == this)
            last = nullptr;
    }
    bool start() override
    {
        ++starts;
        return available;
    }
    void stop() override { ++stops; }
    void send(double lat, double lon)
    {
        if (onFix)
            onFix(lat, lon, 5);
    }
};

class LocationRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counters are static and live on from test to test, so they go back to zero before
        // each one.
        FakeSource::starts = FakeSource::stops = 0;
        LocationRequest::setSourceFactory([] { return std::make_unique<FakeSource>(); });
    }
    // An empty factory brings the default source back, as the last test relies on.
    void TearDown() override { LocationRequest::setSourceFactory({}); }
};

TEST_F(LocationRequestTest, AFixArrivesQueuedAndStopEndsReports)
{
    LocationRequest request;
    QList<std::pair<double, double>> fixes;
    QObject::connect(&request, &LocationRequest::fix, [&](double lat, double lon, double) { fixes.append({lat, lon}); });
    request.start();
    ASSERT_NE(FakeSource::last, nullptr);
    FakeSource::last->send(37.5, 127.25);
    EXPECT_TRUE(fixes.isEmpty());  // never inside the source's call
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixes.size() == 1; }, 1000));
    EXPECT_DOUBLE_EQ(fixes.first().first, 37.5);
    EXPECT_DOUBLE_EQ(fixes.first().second, 127.25);

    FakeSource* source = FakeSource::last;
    // This second fix is still queued when stop() runs. The wait then turns the event loop for 30
    // ms, long enough for a late delivery to show up as a second entry.
    source->send(1, 1);
    request.stop();
    QTest::qWait(30);
    EXPECT_EQ(fixes.size(), 1);  // the fix sent before stop was not delivered after it
    EXPECT_FALSE(request.isRunning());
    EXPECT_EQ(FakeSource::stops, 1);
}

TEST_F(LocationRequestTest, StopsItselfAfterTheTimeOut)
{
    LocationRequest request;
    bool timedOut = false;
    QObject::connect(&request, &LocationRequest::stopped, [&](bool t) { timedOut = t; });
    request.start(100);
    EXPECT_TRUE(request.isRunning());
    // stopped carries whether the time-out was the cause; a stop reported with false would leave
    // timedOut unset and fail this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return timedOut; }, 2000));
    EXPECT_FALSE(request.isRunning());
    EXPECT_EQ(FakeSource::stops, 1);
}

TEST_F(LocationRequestTest, NoSourceReportsAFailure)
{
    LocationRequest::setSourceFactory([] {
        auto s = std::make_unique<FakeSource>();
        s->available = false;
        return s;
    });
    LocationRequest request;
    bool failed = false;
    QObject::connect(&request, &LocationRequest::failed, [&] { failed = true; });
    request.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed; }, 1000));
    EXPECT_FALSE(request.isRunning());
}

TEST_F(LocationRequestTest, TheDefaultSourceComesFromTheLocationModule)
{
    LocationRequest::setSourceFactory({});
    auto mapped = [](const char* library) {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
    };
    // This has to come before start(), which brings the location module and Qt Positioning into
    // the process.
    EXPECT_FALSE(mapped("libQt6Positioning")) << "the program itself must not link Qt Positioning";
    LocationRequest request;
    request.start(500);
    EXPECT_TRUE(mapped("libvq_location.so"));
    EXPECT_TRUE(mapped("libQt6Positioning"));
    // Whether this machine has a position service or not, the request ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !request.isRunning(); }, 3000));
}

} // namespace
