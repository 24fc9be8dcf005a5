/*
 * Lays out the repeat editor and connects its controls to RepeatSettingLogic. A tap changes the
 * note through the logic, which recomputes its RepeatControls, and applyControls then copies those
 * to the widgets. The widgets hold no rule of their own, so a new handler must follow the same
 * order: logic first, then applyControls.
 */
#include "calendar/options/RepeatSetting.h"

#include "calendar/options/OptionScreen.h"
#include "platform/core/Strings.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/LineView.h"
#include "toolkit/controls/SegmentControl.h"
#include "toolkit/controls/UIRoundedButton.h"

#include <QLabel>

RepeatSetting::RepeatSetting(Data_Note& note, RepeatSettingDelegate* delegate, QWidget* parent)
    : NavScreen(parent)
    , logic_(note, delegate)
{
    setTitle(LocalizedString(QStringLiteral("22_20")));
    setContentSize(QSize(320, 390));
    setLeftItem(BarItem::cancel([this] { cancelSetting(); }));
    setRightItem(BarItem::done([this] { doneSetting(); }));

    noneRepeatBtn_ = new UIRoundedButton(this);
    noneRepeatBtn_->setButtonStyle(0, 0);
    noneRepeatBtn_->setTitleFont(OptionScreen::boldFont(12));
    noneRepeatBtn_->setTitleColor(OptionScreen::darkTextColor(), DrawnButton::Normal);
    noneRepeatBtn_->setText(LocalizedString(QStringLiteral("22_23")));
    noneRepeatBtn_->setGeometry(6, 7, 74, 34);
    connect(noneRepeatBtn_, &QAbstractButton::clicked, this, [this] { logic_.OnRepeatNone(); applyControls(); });

    QStringList units;
    for (const char* key : {"22_24", "22_25", "22_26", "22_27"})
        units << LocalizedString(QString::fromLatin1(key));
    segmentStatus_ = new SegmentControl(units, 12, OptionScreen::tintColor(), this);
    segmentStatus_->setGeometry(6, 55, 315, 34);
    // No segment is chosen yet. This runs before the connection below, so it cannot reach
    // segmentAction and overwrite the note's rule.
    segmentStatus_->setSelectedSegmentIndex(-1);
    connect(segmentStatus_, &SegmentControl::valueChanged, this, [this] {
        logic_.segmentAction(segmentStatus_->selectedSegmentIndex());
        applyControls();
    });

    btnCountDown_ = new UIRoundedButton(this);
    btnCountDown_->setButtonStyle(1, 0);
    btnCountDown_->setImage(ImageCatalog::image(QStringLiteral("icon_down.png")), DrawnButton::Normal);
    btnCountDown_->setGeometry(6, 87, 44, 34);
    btnCountUp_ = new UIRoundedButton(this);
    btnCountUp_->setButtonStyle(2, 0);
    btnCountUp_->setImage(ImageCatalog::image(QStringLiteral("icon_up.png")), DrawnButton::Normal);
    btnCountUp_->setGeometry(271, 87, 44, 34);
    connect(btnCountDown_, &QAbstractButton::clicked, this, [this] { logic_.OnRepeatCountDown(); applyControls(); });
    connect(btnCountUp_, &QAbstractButton::clicked, this, [this] { logic_.OnRepeatCountUp(); applyControls(); });
    countLabel_ = new QLabel(this);
    countLabel_->setGeometry(50, 87, 221, 34);
    countLabel_->setFont(OptionScreen::boldFont(13));
    countLabel_->setAlignment(Qt::AlignCenter);
    new LineView(QRect(49, 87, 223, 1), 2, Qt::transparent, 1, false, this);
    new LineView(QRect(49, 119, 223, 1), 2, Qt::transparent, 1, false, this);

    // The platform's short names run Sunday first; the buttons and flags Monday first.
    const QStringList names = gFunction ? gFunction->weekNameArray() : QStringList();
    // Names are shifted by one: day 0 takes name 1 (Monday) and day 6 wraps to name 0 (Sunday).
    // Buttons start 44 points apart but are 46 wide, so neighbours overlap by 2. If a name is
    // missing, value() gives an empty title.
    for (int day = 0; day < 7; ++day) {
        auto* b = new UIRoundedButton(this);
        b->setButtonStyle(day == 0 ? 1 : day == 6 ? 2 : 3, 1);
        b->setTitleFont(OptionScreen::boldFont(12));
        b->setText(names.value((day + 1) % 7));
        b->setGeometry(day == 6 ? QRect(270, 137, 45, 34) : QRect(6 + 44 * day, 137, 46, 34));
        connect(b, &QAbstractButton::clicked, this, [this, day] {
            logic_.OnRepeatWeekday(day);
            applyControls();
        });
        weekday_[size_t(day)] = b;
    }
    // Must come last, since applyControls touches the label, the segments and all seven weekday
    // buttons. It also reports code 1, so the delegate has to be ready for a call while the screen
    // is still being built.
    updateRepeat();
}

void RepeatSetting::updateRepeat()
{
    logic_.updateRepeat();
    applyControls();
}

void RepeatSetting::applyControls()
{
    // Shows what the logic last computed and recomputes nothing; after a direct edit of the note,
    // call updateRepeat instead.
    const RepeatControls& c = logic_.controls();
    btnCountDown_->setSelected(false);
    btnCountUp_->setSelected(false);
    for (int day = 0; day < 7; ++day)
        weekday_[size_t(day)]->setSelected(c.weekdayOn[size_t(day)]);
    segmentStatus_->setSelectedSegmentIndex(c.selectedSegment);
    countLabel_->setText(c.countText);
    const QColor color = c.countTinted ? OptionScreen::tintColor() : OptionScreen::darkTextColor();
    countLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

void RepeatSetting::cancelSetting()
{
    // The logic restores the note and reports code 1 before the screen is popped.
    logic_.cancelSetting();
    applyControls();
    OptionScreen::popSelf(this);
}

void RepeatSetting::doneSetting()
{
    // Nothing to save or report here: each edit is already in the note and was reported when made.
    OptionScreen::popSelf(this);
}
