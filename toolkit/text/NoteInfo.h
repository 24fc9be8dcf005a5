#pragma once
// The note facts that travel in the note-info footer of an exported document:
// the footer writers read them and the footer parser fills them. The fields
// carry the names and defaults of the note model object (Data_Note) so that
// converting between the two is a field-by-field copy; the text family keeps
// its own small record so that it does not depend on the note store.

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

struct NoteInfo {
    std::optional<double> createdate; // seconds since 1970; nullopt: no date
    std::optional<double> duedate;
    int fontidx = 0;
    int fontsize = 16;
    int bgidx = 0;
    QString tags;               // stored form or tag-info form (see the note store's tags)
    int checked = 0;
    int notetype = 0;
    int priority = 0;
    int status = 0;
    int nodate = 1;
    int html = 0;
    int repeatmode = 0;
    std::array<bool, 7> repeatdayofweek{}; // [0] Monday ... [6] Sunday
    int repeatunit = 0;
    int repeatcount = 0;
    bool alarm = false;
    int alarmvalunit = 0;
    int alarmvalcount = 14;
    int extraint1 = 0;
    int extraint2 = 0;
    int extraint3 = 0;
    QString extratext3;

    bool operator==(const NoteInfo&) const = default;
};

// The due date of a to-do due "some day", in seconds since 1970.
inline constexpr qint64 kSomedayDueSeconds = 10000000000LL;

// What the footer needs from other subsystems. Each member may be left empty;
// the fallback is then used: the tag forms below, and for dates and the lunar
// text one shared date object of the dates family in the device's time zone.
// The toolkit object points the date members at its own dates family.
struct NoteInfoServices {
    // The tag names of a note's `tags` (stored form or tag-info form), in order.
    // Fallback: the names of the tag-info pairs ("%05d|name"); stored-form
    // numbers without a name give nothing.
    std::function<QStringList(const QString& tags)> tagNamesFromTags;
    // A comma-separated list of tag names to the tag-info form ("00000|name" pairs).
    // Fallback: each name cleaned by cleanupString, numbered 00000.
    std::function<QString(const QString& names)> tagInfoFromTagNames;
    // The solar due date (at 00:00) of a lunar date text "(음) yyyy년 MM월 dd일";
    // nullopt when it does not parse.
    std::function<std::optional<double>(const QString& lunarText)> solarDateFromLunarText;
    // The US date form "MMM d, y, h:mm a" (en_US) and its reader (with or
    // without the comma after the year).
    std::function<QString(std::optional<double>)> dateToUSString;
    std::function<std::optional<double>(const QString&)> dateFromUSString;
};
