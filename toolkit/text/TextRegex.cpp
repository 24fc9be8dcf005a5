#include "toolkit/text/TextRegex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace vqtext {
namespace {

// Roughly a few seconds of matching; far beyond any note, short of a hang.
constexpr int32_t kTimeLimitSteps = 4000;

icu::UnicodeString alias(const QString& s)
{
    // Read-only alias: no copy of the text.
    return icu::UnicodeString(false, reinterpret_cast<const char16_t*>(s.utf16()), int32_t(s.size()));
}

std::unique_ptr<icu::RegexMatcher> makeMatcher(const QString& pattern, const icu::UnicodeString& input)
{
    UErrorCode status = U_ZERO_ERROR;
    auto m = std::make_unique<icu::RegexMatcher>(alias(pattern), input, 0, status);
    if (U_FAILURE(status))
        return nullptr;
    m->setTimeLimit(kTimeLimitSteps, status);
    if (U_FAILURE(status))
        return nullptr;
    return m;
}

} // namespace

QString regexReplaceAll(const QString& text, const QString& pattern, const QString& literal, bool* ok)
{
    const icu::UnicodeString input = alias(text);
    auto m = makeMatcher(pattern, input);
    if (!m) {
        if (ok)
            *ok = false;
        return text;
    }
    QString out;
    qsizetype last = 0;
    bool matched = false;
    UErrorCode status = U_ZERO_ERROR;
    while (m->find(status) && U_SUCCESS(status)) {
        const int32_t s = m->start(status);
        const int32_t e = m->end(status);
        if (U_FAILURE(status))
            break;
        if (!matched) {
            out.reserve(text.size());
            matched = true;
        }
        out += QStringView(text).mid(last, s - last);
        out += literal;
        last = e;
    }
    if (U_FAILURE(status)) {
        if (ok)
            *ok = false;
        return text;
    }
    if (!matched)
        return text;   // shared, not copied
    out += QStringView(text).mid(last);
    return out;
}

RegexMatch regexFirstMatch(const QString& text, const QString& pattern, qsizetype from, bool* ok)
{
    RegexMatch r;
    if (from < 0 || from > text.size())
        return r;
    const icu::UnicodeString input = alias(text);
    auto m = makeMatcher(pattern, input);
    if (!m) {
        if (ok)
            *ok = false;
        return r;
    }
    UErrorCode status = U_ZERO_ERROR;
    const bool found = m->find(int64_t(from), status);
    if (U_FAILURE(status)) {
        if (ok)
            *ok = false;
        return r;
    }
    if (!found)
        return r;
    r.start = m->start(status);
    r.length = m->end(status) - r.start;
    r.text = text.mid(r.start, r.length);
    return r;
}

QList<RegexMatch> regexMatchesByStart(const QString& text, const QString& pattern, bool* ok)
{
    QList<RegexMatch> found;
    const icu::UnicodeString input = alias(text);
    auto m = makeMatcher(pattern, input);
    if (!m) {
        if (ok)
            *ok = false;
        return found;
    }
    int64_t from = 0;
    while (from <= text.size()) {
        UErrorCode status = U_ZERO_ERROR;
        const bool hit = m->find(from, status);
        if (U_FAILURE(status)) {
            if (ok)
                *ok = false;
            return {};
        }
        if (!hit)
            break;
        RegexMatch r;
        r.start = m->start(status);
        r.length = m->end(status) - r.start;
        r.text = text.mid(r.start, r.length);
        found.append(r);
        from = r.start + 1;
    }
    return found;
}

} // namespace vqtext
