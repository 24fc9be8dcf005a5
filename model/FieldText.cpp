/*
 * Reads the whole number at the start of a text in a single pass; a text without one gives 0, so
 * no failure is reported.
 */
#include "model/FieldText.h"

#include <climits>

namespace FieldText {

int leadingInt(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i].unicode() - u'0');
        // Stopping one above INT_MAX leaves room for the sign: "-2147483648" still gives INT_MIN,
        // while "2147483648" is cut to 2147483647.
        if (value > (long long)INT_MAX + 1)
            value = (long long)INT_MAX + 1;   // keeps reading digits without overflow
        ++i;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

} // namespace FieldText
