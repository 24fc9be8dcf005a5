// One toolkit object in a fixed zone, a pinned clock and cleared settings for every test.
#include "OptionsTestSupport.h"
#include "TempHome.h"

#include "platform/core/Clock.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/Function.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// SetUp runs once before the first test of the program and TearDown once after the last, not
// around each test. A test that changes the clock or gSettings therefore has to restore them
// itself.
class OptionsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!gFunction)
            gFunction = new Function();
        gFunction->setDeviceTimeZoneId(QStringLiteral("Asia/Seoul"));
        gFunction->resetTimeZone();
        Clock::setFixed(kNow);
        // Comes after the zone and the clock are set, because both decide which day today is.
        gFunction->resetToday();
        gSettings.clear();
        gSettings.animateTransitions = false;
    }
    void TearDown() override
    {
        Clock::reset();
        delete gFunction;
        gFunction = nullptr;
    }
};

// Registers the environment during static initialisation, before the tests run. GoogleTest owns
// the object and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new OptionsEnvironment);

} // namespace

double seoul(int y, int mo, int d, int h, int mi)
{
    // The zone is named outright, so the result does not depend on the machine: 2024-03-15 10:00
    // gives 1710464400, which is kNow.
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone("Asia/Seoul")).toSecsSinceEpoch());
}

void saveShot(QWidget* widget, const QString& name, const QRect& region)
{
    QCoreApplication::processEvents();   // scroll bars show or hide on the next turn
    const QString path = testOutputDir(QStringLiteral("options")) + QLatin1Char('/') + name + QStringLiteral(".png");
    // A null region, the default, takes the whole widget.
    const QPixmap shot = region.isNull() ? widget->grab() : widget->grab(region);
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
}

void paintBackdrop(QWidget* window)
{
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, QColor(120, 120, 130));
    window->setPalette(pal);
    window->setAutoFillBackground(true);
}
