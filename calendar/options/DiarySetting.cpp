/*
 * Builds the 320 x 330 screen on which a diary note's creation date, weather and mood are set. The
 * date picker and the two picture strips pass the user's changes to logic_; the arrows ask it for
 * an offset and move their strip there. The strips start from the logic's offsets, so they show
 * its state from the beginning. Remove asks first and then leaves the rest to logic_.
 */
#include "calendar/options/DiarySetting.h"

#include "calendar/options/OptionScreen.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/DatePicker.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/LineView.h"
#include "toolkit/controls/PagedStrip.h"

#include <QPainter>
#include <QPushButton>
#include <QTimeZone>

namespace {

// The parent owns the button; the frame is in the parent's coordinates.
DrawnButton* arrow(QWidget* parent, const QString& picture, const QRect& frame)
{
    auto* b = new DrawnButton(parent);
    b->setImage(ImageCatalog::image(picture), DrawnButton::Normal);
    b->setGeometry(frame);
    return b;
}

} // namespace

DiarySetting::DiarySetting(Data_Note& note, DiarySettingDelegate* delegate, QWidget* parent)
    : NavScreen(parent)
    , dueDatePicker_(new DatePicker(DatePicker::Mode::Date, this))
    , weatherScroll_(new PagedStrip(DiarySettingLogic::kPageWidth, this))
    , feelingScroll_(new PagedStrip(DiarySettingLogic::kPageWidth, this))
    , btnLeft_(arrow(this, QStringLiteral("calendar_left.png"), QRect(8, 37, 44, 44)))
    , btnRight_(arrow(this, QStringLiteral("calendar_right.png"), QRect(124, 37, 44, 44)))
    , btnLeft2_(arrow(this, QStringLiteral("calendar_left.png"), QRect(155, 37, 44, 44)))
    , btnRight2_(arrow(this, QStringLiteral("calendar_right.png"), QRect(271, 37, 44, 44)))
    , logic_(note, delegate)
{
    setTitle(QStringLiteral("%1 / %2 / %3")
                 .arg(LocalizedString(QStringLiteral("38_31")), LocalizedString(QStringLiteral("38_07")),
                      LocalizedString(QStringLiteral("38_17"))));
    setModalInPopover(true);
    setContentSize(QSize(320, 330));
    setLeftItem(BarItem::cancel([this] { cancelSetting(); }));
    setRightItem(BarItem::done([this] { doneSetting(); }));

    dueDatePicker_->setGeometry(0, 105, 320, 162);
    if (gFunction)
        dueDatePicker_->setTimeZone(QTimeZone(gFunction->timeZoneId().toUtf8()));
    // A note without a creation date leaves the picker at its own default, and nothing is passed
    // to the logic until the user moves it. The connection comes after setDate(), so the first
    // value does not count as a change.
    if (note.createdate())
        dueDatePicker_->setDate(*note.createdate());
    connect(dueDatePicker_, &DatePicker::dateChanged, this, [this](double d) { logic_.changeCreateDate(d); });

    const QRect picture(42, 12, 50, 50);
    QList<QImage> weather, mood;
    // Page i shows picture i, so the loop order ties a page's place in the strip to the logic's
    // index.
    for (int i = 0; i < DiarySettingLogic::kWeatherCount; ++i)
        weather << ImageCatalog::image(DiarySettingLogic::weatherPicture(i));
    for (int i = 0; i < DiarySettingLogic::kMoodCount; ++i)
        mood << ImageCatalog::image(DiarySettingLogic::moodPicture(i));
    weatherScroll_->setGeometry(23, 22, 129, 70);
    weatherScroll_->setPages(weather, picture);
    feelingScroll_->setGeometry(170, 22, 129, 70);
    feelingScroll_->setPages(mood, picture);
    // The offsets are set once the pages exist and before the connections below, so placing the
    // strips does not settle a new choice.
    weatherScroll_->setContentOffset(logic_.weatherOffset());
    feelingScroll_->setContentOffset(logic_.moodOffset());
    // The logic gets the offset when the strip has come to rest, not the positions it passes on
    // the way.
    connect(weatherScroll_, &PagedStrip::didEndDecelerating, this,
            [this] { logic_.settleWeather(weatherScroll_->contentOffset()); });
    connect(feelingScroll_, &PagedStrip::didEndDecelerating, this,
            [this] { logic_.settleMood(feelingScroll_->contentOffset()); });
    // An empty offset leaves the strip where it is. The lambda captures nothing, so the click
    // handlers below can hold copies of it after the constructor has returned; a reference to this
    // local would dangle.
    auto arrowAction = [](PagedStrip* strip, std::optional<int> offset) {
        if (offset)
            strip->setContentOffset(*offset);
    };
    connect(btnLeft_, &QAbstractButton::clicked, this, [=, this] { arrowAction(weatherScroll_, logic_.OnLeft()); });
    connect(btnRight_, &QAbstractButton::clicked, this, [=, this] { arrowAction(weatherScroll_, logic_.OnRight()); });
    connect(btnLeft2_, &QAbstractButton::clicked, this, [=, this] { arrowAction(feelingScroll_, logic_.OnLeft2()); });
    connect(btnRight2_, &QAbstractButton::clicked, this, [=, this] { arrowAction(feelingScroll_, logic_.OnRight2()); });
    // The arrows overlap the strips: the left one covers x 8 to 51 and its strip begins at 23.
    // Raised, they stay visible and take the clicks there. btnRight_ and btnLeft2_ also share x
    // 155 to 167, where btnLeft2_ wins because it is raised later.
    for (DrawnButton* b : {btnLeft_, btnRight_, btnLeft2_, btnRight2_})
        b->raise();

    auto* footer = new LineView(QRect(0, 282, 320, 50), 1, QColor(255, 255, 255, 128), 0.5, false, this);
    // A child of the footer, so y 3 here is y 285 on the screen.
    removeBtn_ = new QPushButton(LocalizedString(QStringLiteral("21_25")), footer);
    removeBtn_->setGeometry(10, 3, 300, 44);
    removeBtn_->setFont(OptionScreen::boldFont(16));
    // The fixed red stands in when gFunction is null; the pressed colour is derived from whichever
    // red is used.
    const QColor red = gFunction ? gFunction->redColor : QColor(218, 55, 55);
    removeBtn_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; }"
                                             "QPushButton:pressed { color: %2; }")
                                  .arg(red.name(), red.lighter(150).name()));
    connect(removeBtn_, &QPushButton::clicked, this, [this] { OnDelete(); });
}

// Only answer 0 goes on to confirmRemove(); any other answer closes the question and leaves the
// note as it is. The button is passed along with the question's texts.
void DiarySetting::OnDelete()
{
    const AlertQuestion sheet = destructiveSheet(LocalizedString(QStringLiteral("21_25")), LocalizedString(QStringLiteral("31_06")), removeBtn_);
    showAlert(this, sheet, [this](int index, const QStringList&) {
        if (index == 0)
            logic_.confirmRemove();
    });
}

void DiarySetting::paintEvent(QPaintEvent*)
{
    // The screen paints its own white ground, over which the child controls, such as the button
    // with its transparent background, are drawn.
    QPainter(this).fillRect(rect(), Qt::white);
}
