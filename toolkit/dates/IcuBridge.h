#pragma once
// Small conversions between Qt and ICU types, for the dates family only.

#include <QString>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

namespace icubridge {

inline icu::UnicodeString toIcu(const QString& s)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

inline QString toQt(const icu::UnicodeString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

inline UDate toUDate(double seconds) { return seconds * 1000.0; }
inline double toSeconds(UDate ms) { return ms / 1000.0; }

} // namespace icubridge
