/*
 * Fits outgoing names to the service's limits and judges a note's size before it is sent. The name
 * functions all go through fit, which filters and trims the text and leaves the shortening to cut,
 * each with its own maximum. For sizes, accountLimits lays the account's own values over the free
 * ones, and sizeRefusal measures a note against the result.
 */
#include "evernote/client/ServiceLimits.h"

#include "edam/Limits_constants.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace ServiceLimits {

namespace {

const edam::LimitsConstants& limits() { return edam::g_Limits_constants; }

bool refused(char32_t c)
{
    const auto category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

// The first maxChars characters, ending on a boundary between composed characters.
QString cut(const QString& s, int maxChars)
{
    // end counts UTF-16 units and chars counts whole characters: a surrogate pair moves end by 2
    // but chars by 1. With maxChars 2, a letter followed by an emoji gives end 3.
    qsizetype end = 0;
    int chars = 0;
    while (end < s.size() && chars < maxChars) {
        end += (s[end].isHighSurrogate() && end + 1 < s.size() && s[end + 1].isLowSurrogate()) ? 2 : 1;
        ++chars;
    }
    if (end >= s.size())
        return s;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, s);
    graphemes.setPosition(end);
    // A cut between a letter and its combining accent moves back before the letter. When the very
    // first composed character is longer than maxChars, the previous boundary is 0 and end stays,
    // so the result is not emptied.
    if (!graphemes.isAtBoundary()) {
        const qsizetype previous = graphemes.toPreviousBoundary();
        end = previous > 0 ? previous : end;
    }
    return s.left(end);
}

} // namespace

QString fit(const QString& text, int maxChars)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        qsizetype len = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            len = 2;
        }
        if (!refused(c))
            out += QStringView(text).mid(i, len);
        // The loop adds one itself, so a surrogate pair advances i by 2 in all.
        i += len - 1;
    }
    // Trimming first keeps leading blanks from using up the limit. The second trim is for a cut
    // that ends on an inner blank: "ab cd" cut to 3 is "ab ", which becomes "ab".
    return cut(out.trimmed(), maxChars).trimmed();
}

QString noteTitle(const QString& title) { return fit(title, limits().EDAM_NOTE_TITLE_LEN_MAX); }

QString tagName(const QString& name)
{
    QString s = name;
    // Commas go before fit, so they use up none of the limit and a blank they leave at either end
    // is trimmed: ", a" becomes "a".
    s.remove(QLatin1Char(','));
    return fit(s, limits().EDAM_TAG_NAME_LEN_MAX);
}

QString notebookName(const QString& name) { return fit(name, limits().EDAM_NOTEBOOK_NAME_LEN_MAX); }

int notebookNameMax() { return limits().EDAM_NOTEBOOK_NAME_LEN_MAX; }

int noteContentMax() { return limits().EDAM_NOTE_CONTENT_LEN_MAX; }

SizeLimits freeAccountLimits()
{
    return {limits().EDAM_NOTE_SIZE_MAX_FREE, limits().EDAM_RESOURCE_SIZE_MAX_FREE};
}

SizeLimits accountLimits(const edam::User& user)
{
    SizeLimits out = freeAccountLimits();
    if (!user.__isset.accountLimits)
        return out;
    const edam::AccountLimits& own = user.accountLimits;
    // Each limit is taken over by itself: one that is unset, zero or negative leaves the free
    // account's value in place.
    if (own.__isset.noteSizeMax && own.noteSizeMax > 0)
        out.noteSizeMax = own.noteSizeMax;
    if (own.__isset.resourceSizeMax && own.resourceSizeMax > 0)
        out.resourceSizeMax = own.resourceSizeMax;
    return out;
}

ServiceError sizeRefusal(const edam::Note& note, const SizeLimits& account)
{
    ServiceError e;
    auto refuse = [&e](int code, const char* parameter) {
        e.kind = ServiceError::Kind::User;
        e.errorCode = code;
        e.parameter = QString::fromLatin1(parameter);
        return e;
    };
    // Counted in code points, the unit of the content limit, and not in the bytes of the UTF-8
    // string.
    const qint64 contentChars = QString::fromStdString(note.content).toUcs4().size();
    if (contentChars > noteContentMax())
        return refuse(ServiceErrorCode::BadDataFormat, "Note.content");
    qint64 size = contentChars;
    for (const edam::Resource& r : note.resources) {
        const auto bytes = qint64(r.data.body.size());
        if (bytes > account.resourceSizeMax)
            return refuse(ServiceErrorCode::LimitReached, "Resource.data.size");
        size += bytes;
    }
    // Resources that pass one by one can still be too much together: 1000 characters and two
    // resources of 600 bytes make 2200, over a note limit of 2000. A size equal to the limit
    // passes.
    if (size > account.noteSizeMax)
        return refuse(ServiceErrorCode::LimitReached, "Note.size");
    return e;
}

} // namespace ServiceLimits
