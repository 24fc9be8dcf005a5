#include "toolkit/text/XmlSafety.h"

#include "toolkit/text/HtmlEntities.h"

#include <QStringEncoder>
#include <QXmlStreamReader>

#include <algorithm>

#include <unicode/uchar.h>

namespace vqtext {
namespace {

// White space as the patterns' "\s" has it (the Unicode property).
bool isSpace(QChar c)
{
    return u_isUWhiteSpace(c.unicode());
}

qsizetype skipSpace(QStringView s, qsizetype at)
{
    while (at < s.size() && isSpace(s[at]))
        ++at;
    return at;
}

// Where the content starts: past an XML declaration at the start and then a
// DOCTYPE without internal subset, each after optional white space.
qsizetype contentStart(QStringView text)
{
    qsizetype start = 0;
    qsizetype at = skipSpace(text, 0);
    if (text.mid(at).startsWith(QLatin1String("<?xml"))) {
        // "<?xml", anything but ">", then "?>".
        const qsizetype gt = text.indexOf(QLatin1Char('>'), at + 5);
        if (gt > at + 5 && text[gt - 1] == QLatin1Char('?'))
            start = gt + 1;
    }
    at = skipSpace(text, start);
    if (text.mid(at).startsWith(QLatin1String("<!DOCTYPE"))) {
        // "<!DOCTYPE", anything but "[" and ">", then ">".
        qsizetype i = at + 9;
        while (i < text.size() && text[i] != QLatin1Char('[') && text[i] != QLatin1Char('>'))
            ++i;
        if (i < text.size() && text[i] == QLatin1Char('>'))
            start = i + 1;
    }
    return start;
}

// Any "<!ENTITY", or a "<!DOCTYPE" at or past from, in any case. Found by
// their '!', which markup has few of, rather than by every '<'.
bool asksForDeclarations(QStringView text, qsizetype from)
{
    for (qsizetype b = text.indexOf(QLatin1Char('!'), 1); b >= 0; b = text.indexOf(QLatin1Char('!'), b + 1)) {
        if (text[b - 1] != QLatin1Char('<'))
            continue;
        if (text.mid(b + 1, 6).compare(QLatin1String("ENTITY"), Qt::CaseInsensitive) == 0)
            return true;
        if (b - 1 >= from && text.mid(b + 1, 7).compare(QLatin1String("DOCTYPE"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// HTML names are not XML entities: a character reference stands in for each
// known one that XML does not know; an unknown name stays and fails the parse.
// Null when nothing needs standing in for, which is the common case.
QString withHtmlNamesReplaced(QStringView body)
{
    QString named;
    qsizetype from = 0;
    for (qsizetype i = body.indexOf(QLatin1Char('&')); i >= 0; i = body.indexOf(QLatin1Char('&'), i + 1)) {
        if (i + 1 < body.size() && body[i + 1] == QLatin1Char('#'))
            continue;   // a character reference: the parser checks it
        const qsizetype semi = body.mid(i + 1, 10).indexOf(QLatin1Char(';'));
        if (semi <= 0)
            continue;
        const QStringView name = body.mid(i + 1, semi);
        if (isXmlEntityName(name) || !isHtmlEntityName(name))
            continue;
        if (named.isNull())
            named.reserve(body.size());
        named += body.mid(from, i - from);
        named += QLatin1String("&#32;");
        from = i + 1 + semi + 1;
        i = from - 1;
    }
    if (!named.isNull())
        named += body.mid(from);
    return named;
}

} // namespace

bool isSafeXmlContent(const QString& text, bool htmlNames)
{
    if (text.isEmpty())
        return true;
    // The prolog may only stand at the start; the fragment is then wrapped in
    // one root element so that several top elements and bare text parse.
    const qsizetype start = contentStart(text);
    if (asksForDeclarations(text, start))
        return false;
    QStringView body = QStringView(text).mid(start);

    QString named;
    if (htmlNames) {
        named = withHtmlNamesReplaced(body);
        if (!named.isNull())
            body = named;
    }

    // The reader works on UTF-8 (it would encode a string itself): the
    // wrapped text is encoded once, straight into its buffer.
    static constexpr char kOpen[] = "<vq-root>", kClose[] = "</vq-root>";
    QStringEncoder encoder(QStringEncoder::Utf8);
    QByteArray wrapped(qsizetype(sizeof kOpen - 1) + encoder.requiredSpace(body.size()) + qsizetype(sizeof kClose - 1),
                       Qt::Uninitialized);
    char* at = std::copy_n(kOpen, sizeof kOpen - 1, wrapped.data());
    at = encoder.appendToBuffer(at, body);
    at = std::copy_n(kClose, sizeof kClose - 1, at);
    wrapped.truncate(at - wrapped.constData());
    QXmlStreamReader reader(wrapped);
    reader.setNamespaceProcessing(false);
    reader.setEntityExpansionLimit(0);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return false;
    }
    return !reader.hasError();
}

} // namespace vqtext
