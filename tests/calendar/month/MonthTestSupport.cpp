#include "MonthTestSupport.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/Function.h"

#include <QDir>
#include <QMutexLocker>

namespace MonthTest {

double at(int y, int mo, int d, int h, int mi)
{
    // A date the toolkit cannot build becomes 0.0 and raises no failure here.
    return gFunction->getDateFromDay(y, mo, d, h, mi).value_or(0.0);
}

Data_Note item(int kind, std::optional<double> due, std::optional<double> create, const QString& title)
{
    Data_Note n;
    n.setNoteType(kind);
    n.setNodate(0);
    n.setDuedate(due);
    n.setCreatedate(create);
    n.setTitle(title);
    return n;
}

QString writePng(const QImage& image, const QString& name)
{
    const QString root = qEnvironmentVariable("VQ_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/vq-test-output"));
    const QString dir = root + QStringLiteral("/calendar");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

QString writePng(QWidget* widget, const QString& name)
{
    return writePng(widget->grab().toImage(), name);
}

void FakeMonthItems::requestCalItems(int folderIdx, int page, double begin, double end)
{
    {
        // The lock ends before finish(), because a receiver may call takeCalItems() within the
        // notice and the mutex is not recursive. The items callback does run under the lock, so it
        // must not call back into this object.
        QMutexLocker lock(&mutex_);
        requests_.append({folderIdx, page, begin, end});
        ready_.insert(page, items ? items(folderIdx, begin, end) : QList<Data_Note>());
    }
    if (answerAtOnce)
        finish(page);
}

std::optional<QList<Data_Note>> FakeMonthItems::takeCalItems(int page, double)
{
    QMutexLocker lock(&mutex_);
    ++takes_;
    takeThread_ = QThread::currentThread();
    // nullopt means nothing is waiting, while an empty list is a page without items. Taking
    // removes the entry, so a second take gets nullopt.
    if (!ready_.contains(page))
        return std::nullopt;
    return ready_.take(page);
}

void FakeMonthItems::finish(int page)
{
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_LOADCALITEMS"), page);
}

QList<FakeMonthItems::Request> FakeMonthItems::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

int FakeMonthItems::takes() const
{
    QMutexLocker lock(&mutex_);
    return takes_;
}

QThread* FakeMonthItems::lastTakeThread() const
{
    QMutexLocker lock(&mutex_);
    return takeThread_;
}

void MonthEnvTest::SetUp()
{
    if (!gFunction)
        gFunction = new Function();
    gFunction->setDeviceTimeZoneId(QStringLiteral("Europe/Berlin"));
    gFunction->resetTimeZone();
    gFunction->isKorea = false;
    gSettings.OPT_DEFAULTBACKGROUND = 0;
    setNow(at(2021, 11, 17, 12, 0));
    MonthItemsSource::set(&fake);
}

void MonthEnvTest::TearDown()
{
    // The fake is a member of the fixture, so it is unhooked before the fixture is destroyed.
    MonthItemsSource::set(nullptr);
    Clock::reset();
    gFunction->resetToday();
}

void MonthEnvTest::setNow(double seconds)
{
    Clock::setFixed(seconds);
    gFunction->resetToday();
    gFunction->resetYearTimeCount();
}

} // namespace MonthTest
