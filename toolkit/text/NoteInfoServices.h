#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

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
