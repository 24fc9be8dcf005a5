/*
 * Turns the fixed US date text into fields and back with a small hand-written scanner. Reading
 * moves one position through the text: each helper checks the piece at that position and steps
 * past it, and the first mismatch ends the read without a result. Writing checks the ranges first
 * and prints the same form, so a written text reads back to the same fields. The switch is only
 * stored here; neither function looks at it, so callers have to ask for it.
 */
#include "toolkit/dates/UsDateText.h"

#include <atomic>
#include <cstdio>

namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::atomic<bool> g_plain{true};

// Reads 1 or 2 digits without a leading zero, or exactly `width` digits when
// width is set; advances at. -1 when the text has none of that.
int number(QStringView s, qsizetype& at, int width)
{
    const qsizetype start = at;
    int v = 0;
    // Stops after four digits, so v cannot overflow: of "20135" the 5 stays unread and the literal
    // expected next fails on it.
    while (at < s.size() && s[at].unicode() >= u'0' && s[at].unicode() <= u'9' && at - start < 4) {
        v = v * 10 + (s[at].unicode() - u'0');
        ++at;
    }
    const qsizetype n = at - start;
    if (n == 0 || (width > 0 && n != width) || (width == 0 && (n > 2 || s[start] == u'0')))
        return -1;
    return v;
}

bool literal(QStringView s, qsizetype& at, QLatin1String what)
{
    if (!s.mid(at).startsWith(what))
        return false;
    at += what.size();
    return true;
}

} // namespace

std::optional<UsDateFields> readUsDateText(QStringView s)
{
    if (s.size() < 3)
        return std::nullopt;
    UsDateFields f;
    for (int m = 0; m < 12; ++m) {
        if (s.startsWith(QLatin1String(kMonths[m])))
            f.month = m + 1;
    }
    qsizetype at = 3;
    if (f.month == 0 || !literal(s, at, QLatin1String(" ")))
        return std::nullopt;
    f.day = number(s, at, 0);
    if (f.day < 1 || f.day > 31 || !literal(s, at, QLatin1String(", ")))
        return std::nullopt;
    f.year = number(s, at, 4);
    if (f.year < 1000)
        return std::nullopt;
    // The result is ignored because this comma may be missing; the space after it may not.
    literal(s, at, QLatin1String(","));
    if (!literal(s, at, QLatin1String(" ")))
        return std::nullopt;
    const int h12 = number(s, at, 0);
    if (h12 < 1 || h12 > 12 || !literal(s, at, QLatin1String(":")))
        return std::nullopt;
    f.minute = number(s, at, 2);
    if (f.minute < 0 || f.minute > 59 || !literal(s, at, QLatin1String(" ")))
        return std::nullopt;
    bool pm = false;
    if (literal(s, at, QLatin1String("PM")))
        pm = true;
    else if (!literal(s, at, QLatin1String("AM")))
        return std::nullopt;
    if (at != s.size())
        return std::nullopt;
    // 12 AM gives 0, 12 PM gives 12 and 2 PM gives 14.
    f.hour = h12 % 12 + (pm ? 12 : 0);
    return f;
}

QString writeUsDateText(const UsDateFields& f)
{
    if (f.year < 1000 || f.year > 9999 || f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31
        || f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59)
        return QString();
    const int h12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%s %d, %d, %d:%02d %s", kMonths[f.month - 1], f.day, f.year, h12,
                                f.minute, f.hour < 12 ? "AM" : "PM");
    return QString::fromLatin1(buf, n);
}

void setPlainUsDatesEnabled(bool on)
{
    g_plain.store(on);
}

bool plainUsDatesEnabled()
{
    return g_plain.load(std::memory_order_relaxed);
}
