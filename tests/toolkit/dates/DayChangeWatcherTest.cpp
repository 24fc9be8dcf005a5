/*
 * Checks that DayChangeWatcher notices a new local day or a new zone, renews the bounds in
 * FunctionDates and posts NOTI_CHANGEDATE. The fixture pins the clock to 23:00 in Berlin on the
 * eve of a 25-hour day and stands in for the host: tests move the clock or zone_, then either call
 * applicationDidBecomeActive or run the event loop so that the watcher's timer or file watch can
 * act. posted_ counts the notifications. The pinned clock does not run, while the timer does, so a
 * test has to move the clock itself for midnight to pass.
 */
#include "DatesTestSupport.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "toolkit/dates/DayChangeWatcher.h"
#include "toolkit/dates/FunctionDates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

class Watcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setFixed(localTime("Europe/Berlin", 2013, 10, 26, 23, 0));
        dates_ = std::make_unique<FunctionDates>(QStringLiteral("Europe/Berlin"), QStringLiteral("en_US"));
        watcher_ = std::make_unique<DayChangeWatcher>(*dates_);
        // The provider reads zone_ at the time it is asked, so a test moves the host to another
        // zone by assigning that field.
        watcher_->setZoneProvider([this] { return zone_; });
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("NOTI_CHANGEDATE"),
                                                        [this](const Notification&) { ++posted_; });
    }
    void TearDown() override
    {
        // The callback captures the fixture, which is destroyed after the test; left registered,
        // it would be called on a dead object.
        NotificationCenter::defaultCenter().removeObserver(this);
        Clock::reset();
    }

    QString zone_ = QStringLiteral("Europe/Berlin");
    int posted_ = 0;
    // Declared before the watcher that is built on it, so that it is destroyed after it.
    std::unique_ptr<FunctionDates> dates_;
    std::unique_ptr<DayChangeWatcher> watcher_;
};

} // namespace

TEST_F(Watcher, ArmsTheTimerForTheNextMidnightAtMostAMinuteAhead)
{
    watcher_->start();
    EXPECT_TRUE(watcher_->isRunning());
    // From 23:00 to midnight is an hour, 3600000 ms, but the timer is set for a minute at most, so
    // that a changed clock or zone is found without waiting for midnight.
    EXPECT_EQ(watcher_->msecsToNextMidnight(), 3600 * 1000);
    EXPECT_EQ(watcher_->nextCheckInterval(), 60 * 1000);
    Clock::setFixed(localTime("Europe/Berlin", 2013, 10, 26, 23, 59, 30));
    // Below the one-minute limit the wait is the time left plus 50 ms, which makes the timer fire
    // just after midnight and not on its edge.
    EXPECT_EQ(watcher_->nextCheckInterval(), 30 * 1000 + 50);
    watcher_->stop();
    EXPECT_FALSE(watcher_->isRunning());
}

TEST_F(Watcher, ANewDayResetsTheBoundsAndPostsOnce)
{
    watcher_->start();
    watcher_->applicationDidBecomeActive();
    EXPECT_EQ(posted_, 0);   // same day, same zone: nothing to do

    Clock::setFixed(localTime("Europe/Berlin", 2013, 10, 27, 8, 0));
    // Moving the clock changes nothing by itself: the cached bounds stay on the old day until the
    // watcher looks.
    EXPECT_EQ(dates_->todayBegin(), localTime("Europe/Berlin", 2013, 10, 26));
    watcher_->applicationDidBecomeActive();
    EXPECT_EQ(posted_, 1);
    EXPECT_EQ(dates_->todayBegin(), localTime("Europe/Berlin", 2013, 10, 27));
    EXPECT_EQ(dates_->todayEnd(), localTime("Europe/Berlin", 2013, 10, 28) - 1);   // 25-hour day
    // The day has already been taken over, so looking again must not post a second time.
    watcher_->applicationDidBecomeActive();
    EXPECT_EQ(posted_, 1);
}

TEST_F(Watcher, ANewZoneMovesTheCalendarsAndPosts)
{
    watcher_->start();
    // The clock stays where it is; the new zone alone turns the local date to the 27th.
    zone_ = QStringLiteral("Asia/Seoul");   // 07:00 on the 27th there
    watcher_->applicationDidBecomeActive();
    EXPECT_EQ(posted_, 1);
    EXPECT_EQ(dates_->timeZoneId(), "Asia/Seoul");
    EXPECT_EQ(dates_->todayBegin(), localTime("Asia/Seoul", 2013, 10, 27));
}

TEST_F(Watcher, TimerFiresAfterMidnight)
{
    // The timer runs on real time; the clock is moved on when it has been armed.
    Clock::setFixed(localTime("Europe/Berlin", 2013, 10, 26, 23, 59, 59) + 0.9);
    // A tenth of a second is left until midnight, so the timer is armed for about 150 ms with the
    // margin added.
    watcher_->start();
    Clock::setFixed(localTime("Europe/Berlin", 2013, 10, 27, 0, 0, 1));
    // Waits a second at most and stops at the first notification. qWait runs the event loop,
    // without which the timer could not fire.
    for (int i = 0; i < 100 && posted_ == 0; ++i)
        QTest::qWait(10);
    EXPECT_EQ(posted_, 1);
    EXPECT_TRUE(watcher_->isRunning());   // armed again for the next day
}

// Nothing tells the program that the clock was set or the zone moved: the
// timer's next look notices it, and today, its bounds and the calendars' mark
// of today (todayDay) follow the new day, forward or back.
TEST_F(Watcher, TheTimersNextLookTurnsTodayToTheNewDay)
{
    struct Case {
        const char* name;
        double clock;       // the clock set to this
        const char* zone;   // the zone moved to this
        const char* newDay;
    };
    const Case cases[] = {
        {"the clock set past midnight", localTime("Europe/Berlin", 2013, 10, 27, 0, 0, 30), "Europe/Berlin",
         "2013-10-27"},
        {"the clock set back a day", localTime("Europe/Berlin", 2013, 10, 25, 23, 0), "Europe/Berlin", "2013-10-25"},
        {"the zone moved east past midnight", localTime("Europe/Berlin", 2013, 10, 26, 23, 0), "Asia/Seoul",
         "2013-10-27"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clock::setFixed(localTime("Europe/Berlin", 2013, 10, 26, 23, 0));
        zone_ = QStringLiteral("Europe/Berlin");
        // The old watcher goes before the object it was built on is replaced. Each case starts
        // from a new pair and a zero count, so nothing carries over from the one before.
        watcher_.reset();
        dates_ = std::make_unique<FunctionDates>(QStringLiteral("Europe/Berlin"), QStringLiteral("en_US"));
        watcher_ = std::make_unique<DayChangeWatcher>(*dates_);
        watcher_->setZoneProvider([this] { return zone_; });
        posted_ = 0;
        watcher_->start();
        // Set after start(), so it has to shorten a wait already under way: the minute armed there
        // would outlast the two seconds allowed below.
        watcher_->setLongestWait(10);

        Clock::setFixed(c.clock);
        zone_ = QString::fromLatin1(c.zone);
        ASSERT_TRUE(QTest::qWaitFor([this] { return posted_ > 0; }, 2000));
        EXPECT_EQ(posted_, 1);
        // The today fields and todayBegin are renewed by different resets in FunctionDates, so
        // both are compared with the new day.
        const QDate shown(dates_->todayYear(), dates_->todayMonth(), dates_->todayDay());
        EXPECT_EQ(shown.toString(Qt::ISODate), QString::fromLatin1(c.newDay));
        EXPECT_EQ(wallTime(c.zone, dates_->todayBegin()), QString::fromLatin1(c.newDay) + " 00:00:00");
        EXPECT_TRUE(watcher_->isRunning());
    }
}

// A zone set on the host is seen as it is set, not at the timer's next look
// (here an hour away), whichever way the file holding it is changed, and
// again at the next change.
TEST_F(Watcher, ANewZoneIsSeenAsTheHostSetsIt)
{
    // These differ in what a watch sees. Writing in place keeps the same file and changes its
    // content; renaming puts another file under the name; remaking the link leaves the name
    // missing for a moment.
    enum class How { LinkRemadeInPlace, LinkRenamedOver, FileWrittenInPlace, FileRenamedOver };
    struct Case {
        const char* name;
        How how;
    };
    const Case cases[] = {
        {"the link made anew", How::LinkRemadeInPlace},
        {"a new link renamed over it", How::LinkRenamedOver},
        {"the file written in place", How::FileWrittenInPlace},
        {"a new file renamed over it", How::FileRenamedOver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Files named after zones stand in for the zone database.
        for (const char* name : {"Berlin", "Seoul"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The five characters in front of the name are what hostZone cuts off again with
            // mid(5).
            f.write(QByteArray("TZif ") + name);
        }
        const QString file = dir.filePath(QStringLiteral("etc/localtime"));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("etc")));
        const bool link = c.how == How::LinkRemadeInPlace || c.how == How::LinkRenamedOver;
        // Changes the zone in the way of this case and tells whether that worked, so that a failed
        // file operation is not mistaken for a watcher that saw nothing.
        const auto set = [&](const char* zone) {
            const QString target = dir.filePath(QString::fromLatin1(zone));
            const QString fresh = file + QStringLiteral(".new");
            switch (c.how) {
            case How::LinkRemadeInPlace:
                // QFile::link does not replace an existing name. On the first call there is
                // nothing to remove, and the result is ignored.
                QFile::remove(file);
                return QFile::link(target, file);
            case How::LinkRenamedOver:
                return QFile::link(target, fresh) && std::rename(fresh.toLocal8Bit(), file.toLocal8Bit()) == 0;
            case How::FileWrittenInPlace: {
                QFile f(file);
                // Without truncation, "Seoul" written over "Berlin" would leave "Seouln" in the
                // file. Leaving the block closes the file, so the text is on its way before the
                // caller goes on.
                return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(QByteArray("TZif ") + zone) > 0;
            }
            case How::FileRenamedOver: {
                QFile f(fresh);
                if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray("TZif ") + zone) <= 0)
                    return false;
                // Closed before the rename, so that the content is written out by the time the
                // file appears under the watched name.
                f.close();
                return std::rename(fresh.toLocal8Bit(), file.toLocal8Bit()) == 0;
            }
            }
            return false;
        };
        // The file has to exist before the watcher is given its path.
        ASSERT_TRUE(set("Berlin"));
        // The zone as the host names it: from the link's target, or the file's words.
        const auto hostZone = [&]() -> QString {
            QByteArray name = QFileInfo(QFile::symLinkTarget(file)).fileName().toLatin1();
            if (!link) {
                QFile f(file);
                name = f.open(QIODevice::ReadOnly) ? f.readAll().mid(5) : QByteArray();
            }
            // Everything but "Seoul" counts as Berlin, also an empty text read while the file is
            // being rewritten. On the way to Seoul such an early look finds no change and posts
            // nothing.
            return name == "Seoul" ? QStringLiteral("Asia/Seoul") : QStringLiteral("Europe/Berlin");
        };

        Clock::setFixed(localTime("Europe/Berlin", 2013, 10, 26, 23, 0));
        watcher_.reset();
        dates_ = std::make_unique<FunctionDates>(QStringLiteral("Europe/Berlin"), QStringLiteral("en_US"));
        watcher_ = std::make_unique<DayChangeWatcher>(*dates_);
        watcher_->setZoneProvider(hostZone);
        watcher_->setZoneFile(file);
        posted_ = 0;
        watcher_->start();
        ASSERT_EQ(watcher_->nextCheckInterval(), 60 * 1000);
        // With the limit raised and midnight an hour off as well, the timer cannot be what notices
        // the change within the two seconds below; it has to be the watch on the file.
        watcher_->setLongestWait(3600 * 1000);

        ASSERT_TRUE(set("Seoul"));
        EXPECT_TRUE(QTest::qWaitFor([this] { return posted_ == 1; }, 2000));
        EXPECT_EQ(dates_->timeZoneId(), "Asia/Seoul");
        // The second change shows that the watch outlives the first, also where that one put a
        // different file or link under the name.
        ASSERT_TRUE(set("Berlin"));
        EXPECT_TRUE(QTest::qWaitFor([this] { return posted_ == 2; }, 2000));
        EXPECT_EQ(dates_->timeZoneId(), "Europe/Berlin");
        // The zone provider refers to variables of this loop pass, while the watcher lives on in
        // the fixture. Stopping it keeps it from asking after they and the directory are gone.
        watcher_->stop();
    }
}
