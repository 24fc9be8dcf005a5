#pragma once
// What the info panel shows for a note, without widgets: texts, picture names,
// sizes and colours per kind (to-do 1, anniversary 3, diary entry 4).

#include "model/Data_Note.h"

#include <QString>

struct TodoTexts {
    QString dueState;     // "22_01" done, "22_02" no date, "22_03" some day, "22_04".. due
    QString dateText;     // empty when none
    QString dateIcon;     // picture name; empty for none
    QString dday;         // "D + %d" / "D+%d" for an overdue to-do; empty otherwise
    QString status;       // empty for none
    QString statusIcon;
    QString repeat;
    QString alarm;
    bool compact = false;  // undated and not being edited
    bool checked = false;
};

struct AnniTexts {
    QString dateText;
    QString bigFigure;    // the day count without sign, or today's word in upper case
    QString countLine;    // "38_32" / "38_33" with the days, or today's word
    int dayCount = 0;
    int figureSize = 220;  // 160 on the day itself
    bool red = false;      // today and tomorrow
    double alpha = 1.0;    // 0.3 for a past day
    QString lunarText;
    QString alarm;         // empty while the alarm is off
    QString repeat;
};

struct DiaryTexts {
    QString weekday;
    QString day;
    QString month;        // "%@" this year, "%@ (%d)" another year
    QString weather;
    QString weatherImage;
    QString mood;
    QString moodImage;
};

namespace TodoInfoTexts {
TodoTexts todo(const Data_Note& note, bool editing);
AnniTexts anniversary(const Data_Note& note);
DiaryTexts diary(const Data_Note& note);
}
