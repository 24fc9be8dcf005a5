/*
 * Turns typed text into a list of tag names and converts that list to and from the tags string.
 * addTag copies the current tokens into an AddResult and addOne fills it in, calling itself for
 * comma-separated pieces. write passes names through tokenSafe, so they cannot hold the separator
 * that namesOf and pairCount split on. isUpdateTag uses both of those to compare tokens with a
 * string.
 */
#include "editor/tags/TagRules.h"

#include "platform/core/Strings.h"
#include "store/TagText.h"

#include <QRegularExpression>

namespace TagRules {

namespace {

QString trimSpacesAndTabs(const QString& s)
{
    int b = 0;
    int e = s.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// One tag as the store tells tags apart: "Work" and "work" are one tag,
// "Été" and "été" two.
bool containsTag(const QStringList& names, const QString& name)
{
    const QString key = TagText::nameKey(name);
    for (const QString& n : names) {
        if (TagText::nameKey(n) == key)
            return true;
    }
    return false;
}

void addOne(AddResult& r, const QString& text)
{
    if (text == QStringLiteral("`") || text.isEmpty())
        return;
    QString s = text;
    s.remove(QLatin1Char('|'));
    if (s.contains(QLatin1Char(','))) {
        // Earlier pieces are already in r.tokens when later ones are checked, so "trip,Trip" adds
        // at most one tag and the bound counts across the whole text.
        for (const QString& piece : s.split(QLatin1Char(',')))
            addOne(r, piece);
        return;
    }
    if (s.isEmpty())
        return;
    s = trimSpacesAndTabs(s);
    // Checked before the bound, so repeating a tag of a full note drops it quietly and does not
    // refuse it.
    if (containsTag(r.tokens, s)) {
        r.clearTyped = true;
        return;
    }
    if (!s.isEmpty() && r.tokens.size() >= TagText::kMaxTagsPerNote)
        r.refused << s;
    else if (!s.isEmpty())
        r.tokens << s;
    // A refused name and a text of blanks alone get here too, so the typed line is cleared for
    // them as well.
    r.clearTyped = true;
}

} // namespace

QStringList namesOf(const QString& tags)
{
    QStringList names;
    if (tags.isEmpty())
        return names;
    const QStringList parts = tags.split(QLatin1Char('|'));
    // 00012|work|00000|trip splits into four parts with the names at 1 and 3; a last number
    // without a name yields nothing.
    for (int i = 1; i < parts.size(); i += 2)
        names << parts[i];
    return names;
}

int pairCount(const QString& tags)
{
    return tags.isEmpty() ? 0 : int(tags.split(QLatin1Char('|')).size() / 2);
}

AddResult addTag(const QStringList& tokens, const QString& s)
{
    AddResult r;
    r.tokens = tokens;
    addOne(r, s);
    return r;
}

QString refusalHint(const QStringList& refused)
{
    if (refused.isEmpty())
        return {};
    // Both values go into one arg call, so a "%1" inside the refused name is shown as typed.
    return LocalizedString(QStringLiteral("tags.too_many"))
        .arg(QString::number(TagText::kMaxTagsPerNote), refused.first());
}

QString tokenSafe(const QString& name)
{
    QString s = name;
    s.remove(QLatin1Char('|'));
    s.remove(QLatin1Char(','));
    return trimSpacesAndTabs(s);
}

QString cleanName(const QString& text)
{
    QString s = text;
    const int nl = s.indexOf(QRegularExpression(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]")));
    if (nl >= 0)
        s.truncate(nl);
    return s.trimmed();
}

QString write(const QStringList& tokens, const std::function<int(const QString&)>& idOf)
{
    QString out;
    for (int i = 0; i < tokens.size(); ++i) {
        const QString name = tokenSafe(tokens[i]);
        // A missing idOf and a negative id both end up as 00000.
        const int id = idOf ? qMax(0, idOf(name)) : 0;
        if (i > 0)
            out += QLatin1Char('|');
        out += QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0'));
        out += QLatin1Char('|');
        out += name;
    }
    return out;
}

bool isUpdateTag(const QStringList& tokens, const QString& tags)
{
    if (tokens.isEmpty() && tags.isEmpty())
        return false;
    if (tokens.size() != pairCount(tags))
        return true;
    if (tokens.isEmpty())
        return false;
    // The counts are equal here and order does not matter: work, trip against
    // 00012|trip|00000|work gives false.
    const QStringList names = namesOf(tags);
    for (const QString& t : tokens) {
        if (!containsTag(names, t))
            return true;
    }
    return false;
}

} // namespace TagRules
