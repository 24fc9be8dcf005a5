#pragma once
// The fixed US date text of note footers, "May 15, 2013, 2:30 PM" (read also
// without the comma after the year), read and written without the general
// date formatter, which costs far more per call. Only the canonical form is
// taken: anything else is left to the formatter, so both give one answer.

#include <QString>
#include <QStringView>

#include <optional>

struct UsDateFields {
    int year = 0;     // 1000..9999
    int month = 0;    // 1..12
    int day = 0;      // 1..31 (the calendar checks the month's length)
    int hour = 0;     // 0..23
    int minute = 0;   // 0..59
};

// The fields of a canonical text; none for any other text.
std::optional<UsDateFields> readUsDateText(QStringView text);
// The canonical text of fields; empty when a field is out of its range.
QString writeUsDateText(const UsDateFields& fields);

// On unless a test turns it off to compare with the general formatter.
void setPlainUsDatesEnabled(bool on);
bool plainUsDatesEnabled();
