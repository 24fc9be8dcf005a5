/*
 * Gives a note the defaults of its kind, works out its mark colours and sets its fields by name.
 * Theme colours come from one exchangeable source shared by all notes, dark grey until another is
 * set; default alarm sounds come from WorkerSettings. setNoteType() stores the kind that
 * getColor() later switches on, and getBGColor() builds on getColor() for all kinds but 8.
 */
#include "model/Data_Note.h"
#include "model/settingsblock/WorkerSettings.h"

#include "model/settingsblock/SettingsBlock.h"
#include "model/FieldText.h"
#include "model/ModelDates.h"

#include <atomic>

namespace {

class DefaultColorSource : public NoteColorSource {
public:
    QColor themeColorOfFolder(int) const override { return darkGrey(); }
    QColor themeColor(int) const override { return darkGrey(); }
    QColor darkGrey() const override { return QColor(85, 85, 85); }
};

const DefaultColorSource g_defaultColors;
// Holds a bare pointer and owns nothing: an installed source must outlive its use, also through
// references current() has already handed out.
std::atomic<const NoteColorSource*> g_colors{&g_defaultColors};

} // namespace

const NoteColorSource& NoteColorSource::current()
{
    return *g_colors.load();
}

void NoteColorSource::set(const NoteColorSource* source)
{
    g_colors.store(source ? source : &g_defaultColors);
}

void Data_Note::setNoteType(int kind)
{
    // A plain note gets the date 0, not an empty date, and only this branch clears the weekday
    // flags.
    if (kind == 0) {
        checked_ = 0;
        duedate_ = 0.0;
        nodate_ = 1;
        repeatmode_ = 0;
        for (bool& day : repeatdayofweek_)
            day = false;
        repeatunit_ = 0;
        repeatcount_ = 0;
        extraint1_ = extraint2_ = extraint3_ = 0;
        alarm_ = false;
        alarmvalunit_ = 0;
        alarmvalcount_ = 14;
        alarmeveryday_ = 0;
    } else {
        // Kinds without a block below, such as 2, get just these defaults: no date, alarm off.
        // repeatmode is left alone, so going straight from kind 3 to 1 keeps its 1 while
        // repeatunit and repeatcount fall to 0.
        nodate_ = 1;
        duedate_.reset();
        extraint1_ = extraint2_ = extraint3_ = 0;
        repeatunit_ = 0;
        repeatcount_ = 0;
        alarm_ = false;
        alarmvalunit_ = 0;
        alarmvalcount_ = 14;
        alarmeveryday_ = 0;

        if (kind == 1) {
            duedate_ = 0.0;
            extraint1_ = 0;
            extraint3_ = WorkerSettings::current().defAlarmSound1;
            if (!WorkerSettings::current().noAutoAlarm) {
                alarm_ = true;
                alarmvalunit_ = 1;
                alarmvalcount_ = 0;
            }
        } else if (kind == 3) {
            // This kind starts with a real date, so nodate goes back to 0; its alarm is on
            // whatever noAutoAlarm says.
            nodate_ = 0;
            duedate_ = ModelDates::startOfToday();
            extraint3_ = WorkerSettings::current().defAlarmSound2;
            extraint1_ = 1;
            repeatmode_ = 1;
            repeatunit_ = 3;
            repeatcount_ = 1;
            alarm_ = true;
            alarmvalunit_ = 1;
            alarmvalcount_ = 660;
        }
    }
    extratext3_ = QString();
    notetype_ = kind;
    checked_ = 0;
    status_ = 0;
}

void Data_Note::setCheck(bool on)
{
    // Clearing the flag leaves status as it was.
    checked_ = on ? 1 : 0;
    if (on)
        status_ = 0;
}

QColor Data_Note::getColor() const
{
    const NoteColorSource& colors = NoteColorSource::current();
    switch (notetype_) {
    case 0:
    case 1:
    case 3:
    case 4:
        return colors.themeColorOfFolder(folderidx_);
    case 2:
        return calColor_;
    case 7:
        if (platformVersion >= 7.0)
            return calColor_;
        return folderidx_ >= 1 ? colors.themeColor(folderidx_) : colors.darkGrey();
    case 8:
        return extraint2_ ? QColor(Qt::red) : colors.darkGrey();
    default:
        return colors.darkGrey();
    }
}

QColor Data_Note::getBGColor() const
{
    // Kind 8 skips getColor(), so a holiday marked red still gets a black ground. For the others
    // the opacity is replaced: (85, 85, 85) becomes the same grey at 0.2.
    if (notetype_ == 8) {
        QColor black(Qt::black);
        black.setAlphaF(0.05f);
        return black;
    }
    QColor c = getColor();
    c.setAlphaF(0.2f);
    return c;
}

bool Data_Note::setValueForName(const QString& name, const QString& text)
{
    static const FieldText::TextField<Data_Note> texts[] = {
        {"title", &Data_Note::title_}, {"summary", &Data_Note::summary_},
        {"tags", &Data_Note::tags_}, {"extratext3", &Data_Note::extratext3_},
    };
    // These write the bare fields: "notetype" brings none of setNoteType()'s defaults and
    // "checked" leaves status alone. Dates, alarm and the weekday flags are in neither table and
    // give false.
    static const FieldText::IntField<Data_Note> ints[] = {
        {"idx", &Data_Note::idx_}, {"folderidx", &Data_Note::folderidx_},
        {"fontidx", &Data_Note::fontidx_}, {"fontsize", &Data_Note::fontsize_},
        {"bgidx", &Data_Note::bgidx_}, {"settitle", &Data_Note::settitle_},
        {"checked", &Data_Note::checked_}, {"notetype", &Data_Note::notetype_},
        {"priority", &Data_Note::priority_}, {"status", &Data_Note::status_},
        {"nodate", &Data_Note::nodate_}, {"editlock", &Data_Note::editlock_},
        {"html", &Data_Note::html_}, {"repeatmode", &Data_Note::repeatmode_},
        {"repeatunit", &Data_Note::repeatunit_}, {"repeatcount", &Data_Note::repeatcount_},
        {"alarmvalunit", &Data_Note::alarmvalunit_}, {"alarmvalcount", &Data_Note::alarmvalcount_},
        {"alarmeveryday", &Data_Note::alarmeveryday_}, {"extraint1", &Data_Note::extraint1_},
        {"extraint2", &Data_Note::extraint2_}, {"extraint3", &Data_Note::extraint3_},
    };
    return FieldText::setByName(*this, name, text, texts, ints);
}
