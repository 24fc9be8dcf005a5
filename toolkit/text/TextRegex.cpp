#include "toolkit/text/TextRegex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <QHash>

#include <memory>
#include <mutex>

namespace vqtext {
namespace {

// Roughly a few seconds of matching; far beyond any note, short of a hang.
constexpr int32_t kTimeLimitSteps = 4000;

icu::UnicodeString alias(const QString& s)
{
    // Read-only alias: no copy of the text.
    return icu::UnicodeString(false, reinterpret_cast<const char16_t*>(s.utf16()), int32_t(s.size()));
}

// Compiled patterns by their text. The callers pass a handful of fixed
// patterns, thousands of times in a sync or a restore; compiling each time
// cost more than the matching. A compiled pattern is read-only and shared
// between threads; each match gets its own matcher.
std::shared_ptr<const icu::RegexPattern> compiled(const QString& pattern)
{
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<const icu::RegexPattern>> cache;
    {
        std::lock_guard lock(mutex);
        if (const auto it = cache.constFind(pattern); it != cache.cend())
            return *it;
    }
    UErrorCode status = U_ZERO_ERROR;
    // A copy of the text, not an alias: the compiled pattern outlives the caller's string.
    const icu::UnicodeString text(reinterpret_cast<const char16_t*>(pattern.utf16()), int32_t(pattern.size()));
    std::shared_ptr<const icu::RegexPattern> made(icu::RegexPattern::compile(text, 0, status));
    if (U_FAILURE(status) || !made)
        return nullptr;
    std::lock_guard lock(mutex);
    if (cache.size() >= 256)   // patterns built from varying text must not grow it for ever
        cache.clear();
    cache.insert(pattern, made);
    return made;
}

// A matcher with the compiled pattern it reads, kept alive as long as it.
struct Matcher {
    std::shared_ptr<const icu::RegexPattern> pattern;
    std::unique_ptr<icu::RegexMatcher> matcher;
    icu::RegexMatcher* operator->() const { return matcher.get(); }
    explicit operator bool() const { return bool(matcher); }
};

Matcher makeMatcher(const QString& pattern, const icu::UnicodeString& input)
{
    Matcher m;
    m.pattern = compiled(pattern);
    if (!m.pattern)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    m.matcher.reset(m.pattern->matcher(input, status));
    if (U_FAILURE(status) || !m.matcher)
        return {};
    m->setTimeLimit(kTimeLimitSteps, status);
    if (U_FAILURE(status))
        return {};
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
