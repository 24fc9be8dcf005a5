#pragma once
// The logic of the anniversary options (AnniSetting), without widgets: the
// day as a solar date or as a Korean lunar date (extraint2 1, the lunar text
// in extratext3, the due date moved to the next occurrence on or after today,
// searched up to lunar year 2042), the yearly repeat and the alarm row.
// Codes to the delegate: 0 Cancel (after the copy was written back), 1 Done,
// 2 the date changed, 4 repeat or alarm changed, 5 Remove confirmed.
//
// Set-up reports nothing: the owner is only told of the user's changes.
// The note must outlive the logic.

#include "calendar/options/AlarmSettingLogic.h"
#include "calendar/options/LunarWheels.h"
#include "calendar/options/OptionTexts.h"
#include "model/Data_Note.h"

#include <QString>
#include <optional>

class AnniSettingDelegate {
public:
    virtual ~AnniSettingDelegate() = default;
    virtual void Response_AnniSetting(int code) = 0;
};

class AnniSettingLogic : public AlarmSettingDelegate {
public:
    static constexpr double kSomeDay = 10000000000.0;

    AnniSettingLogic(Data_Note& note, AnniSettingDelegate* delegate);
    void setDelegate(AnniSettingDelegate* delegate) { delegate_ = delegate; }

    // The lunar switch is offered for a Korean region or language, or a lunar note.
    static bool lunarOffered(const QString& countryCode, const QString& language, const Data_Note& note);
    bool isLunar() const { return note_.extraint2() != 0; }
    bool repeatOn() const { return note_.repeatmode() != 0; }

    // The solar picker's date.
    double pickerDate() const { return pickerDate_; }
    // The lunar wheels' selection.
    const LunarSelection& lunarSelection() const { return sel_; }
    LunarWheels& wheels() { return wheels_; }
    // False while the wheels show a lunar text they have no row for (outside
    // 1900..2043): nothing is converted until a wheel moves.
    bool lunarSelectionExact() const { return exact_; }

    // The selection that shows a lunar text; none when it does not split into
    // year, month and day. A year outside the wheels gives the nearest year
    // row (exact false).
    static std::optional<LunarSelection> selectionForText(const QString& text, bool* exact = nullptr);

    // A wheel moved (column 0 year, 1 month, 2 day): keeps the rows in range,
    // converts and reports 2. Another year keeps the month picked, not its
    // row: a leap month earlier in one of the years would make the row
    // another month.
    void selectLunar(int column, int row);
    // The picked lunar date into extratext3 and the next occurrence into duedate.
    void saveDuedateAndChangeSolarDate();

    void OnSwitchDueTime(bool on);
    void OnSwitchRepeat(bool on);
    void changeDate(double date);
    void OnToday();
    // The alarm row was tapped: an undated note becomes due today first.
    void prepareAlarmRow();
    QString alarmDetail() const;

    void confirmRemove() { report(5); }
    void cancelSetting();
    void doneSetting() { report(1); }
    void Response_AlarmSetting(int code) override;
    Data_Note& note() { return note_; }

private:
    void report(int code);
    void showLunarText(const QString& text);
    void clampLunar();

    Data_Note& note_;
    AnniSettingDelegate* delegate_;
    NoteFieldCopy preSetting_;
    double pickerDate_ = 0;
    LunarSelection sel_;
    // The month last picked on the month wheel (or shown from the text): a
    // year moved to keeps it, its leap month where that year has one.
    LunarMonth pickedMonth_;
    LunarWheels wheels_;
    bool exact_ = true;
};
