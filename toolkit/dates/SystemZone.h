#pragma once
// The zone rules of the system's zone files, as an ICU zone for the date
// library's calendars and formatters.

#include <QString>
#include <memory>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace SystemZone {

// A zone with the IANA id whose offsets and changes are those of the system's
// zone files (read through QTimeZone, as the clock, the store and every other
// program read them), not those compiled into the date library, which lag
// years behind. The date library's own zone only when the system does not
// know the id. Any thread.
std::unique_ptr<icu::TimeZone> make(const QString& id);

} // namespace SystemZone
