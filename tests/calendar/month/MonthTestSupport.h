#pragma once
// Shared set-up of the month calendar tests: the toolkit object in Berlin
// (a zone with summer time) and a pinned clock, and a fake item source that
// answers page requests at once or later from any thread.

#include "calendar/month/MonthItemsSource.h"
#include "model/Data_Note.h"

#include <QDate>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace MonthTest {

// Seconds of a Berlin wall time (through the toolkit object).
double at(int y, int mo, int d, int h = 0, int mi = 0);

Data_Note item(int kind, std::optional<double> due, std::optional<double> create, const QString& title);

// Writes a widget (or image) as $VQ_TEST_OUTPUT/calendar/<name>.png; returns the path.
QString writePng(const QImage& image, const QString& name);
QString writePng(QWidget* widget, const QString& name);

class FakeMonthItems : public MonthItemsSource {
public:
    struct Request { int folderIdx; int page; double begin; double end; };
    // Items a page gets for a folder.
    std::function<QList<Data_Note>(int folderIdx, double begin, double end)> items;
    bool answerAtOnce = true;

    void requestCalItems(int folderIdx, int calendarViewIdx, double beginDate, double endDate) override;
    std::optional<QList<Data_Note>> takeCalItems(int calendarViewIdx, double dayKey) override;
    // Posts the notice of a requested page (from the calling thread).
    void finish(int page);

    QList<Request> requests() const;
    int takes() const;
    QThread* lastTakeThread() const;

private:
    mutable QMutex mutex_;
    QList<Request> requests_;
    QHash<int, QList<Data_Note>> ready_;
    int takes_ = 0;
    QThread* takeThread_ = nullptr;
};

class MonthEnvTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Pins the clock and refreshes the toolkit's today.
    void setNow(double seconds);
    FakeMonthItems fake;
};

} // namespace MonthTest
