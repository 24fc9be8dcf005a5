#pragma once
// Small helpers the option editors share: the string table's texts with one
// number in them, and the copy of a note's fields that Cancel writes back.

#include "model/Data_Note.h"

#include <QString>

namespace OptionTexts {
// LocalizedString(key) with its "%d" (or "%1") replaced by n.
QString withNumber(const QString& key, int n);
// " %@ " around a text, as the wheels write their rows.
QString padded(const QString& text);
}

// The fields an option editor may change, copied at creation and written back
// by Cancel. Which fields travel is the editor's choice (the Field bits).
class NoteFieldCopy {
public:
    enum Field : unsigned {
        DueDate = 1u << 0,      // duedate, nodate
        Repeat = 1u << 1,       // repeatmode, weekday flags, repeatunit, repeatcount
        Alarm = 1u << 2,        // alarm, alarmvalunit, alarmvalcount
        EveryDay = 1u << 3,     // alarmeveryday
        Extras = 1u << 4,       // extraint1, extraint2, extraint3, extratext3
        Sound = 1u << 5,        // extraint3 alone
        Status = 1u << 6,       // status
        Checked = 1u << 7,      // checked
        CreateDate = 1u << 8,   // createdate
        Weather = 1u << 9,      // extraint1 alone
        Mood = 1u << 10,        // extraint2 alone
    };
    NoteFieldCopy(const Data_Note& note, unsigned fields)
        : copy_(note)
        , fields_(fields)
    {
    }
    void restoreInto(Data_Note& note) const;
    const Data_Note& copy() const { return copy_; }
    unsigned fields() const { return fields_; }

private:
    Data_Note copy_;
    unsigned fields_;
};
