/*
 * Gives the row tests a fixed time, a shared gFunction and ready-made notes. Suite setup sets the
 * zone and the clock before it creates gFunction and resets its day, and suite teardown deletes
 * gFunction only if this fixture created it. The two builders take each note's index from one
 * running counter, so notes built in the same run do not share an index.
 */
#pragma once
// Rows on fixed dates: Seoul, Tuesday 9 June 2026 at 10:00.

#include "platform/core/Clock.h"
#include "model/Data_Note.h"
#include "toolkit/Function.h"

#include <QDateTime>
#include <QTimeZone>
#include <ctime>
#include <optional>
#include <gtest/gtest.h>

namespace RowsTest {

inline double seoul(int y, int mo, int d, int h = 0, int mi = 0)
{
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone("Asia/Seoul")).toSecsSinceEpoch());
}

class RowsFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qputenv("TZ", "Asia/Seoul");
        // qputenv changes only the environment; tzset makes the C library read the new TZ.
        tzset();
        Clock::setFixed(seoul(2026, 6, 9, 10, 0));
        if (!gFunction) {
            gFunction = new Function();
            own_ = true;
        }
        gFunction->resetToday();
        gFunction->resetYearTimeCount();
    }
    static void TearDownTestSuite()
    {
        if (own_) {
            delete gFunction;
            gFunction = nullptr;
            own_ = false;
        }
    }
    static Data_Note todo(const QString& title, std::optional<double> due, int nodate = 0)
    {
        Data_Note n;
        n.setNoteType(1);
        n.setIdx(++nextIdx_);
        n.setTitle(title);
        n.setDuedate(due);
        n.setNodate(nodate);
        n.setCreatedate(seoul(2026, 6, 1, 9));
        n.setRegdate(seoul(2026, 6, 1, 9));
        return n;
    }
    static Data_Note note(const QString& title, const QString& summary = {}, int kind = 0)
    {
        Data_Note n;
        n.setNoteType(kind);
        n.setIdx(++nextIdx_);
        n.setTitle(title);
        n.setSummary(summary);
        n.setCreatedate(seoul(2026, 6, 8, 21));
        n.setRegdate(seoul(2026, 6, 9, 8));
        return n;
    }
    static inline bool own_ = false;
    static inline int nextIdx_ = 100;
};

} // namespace RowsTest
