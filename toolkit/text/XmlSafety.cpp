#include "toolkit/text/XmlSafety.h"

#include "toolkit/text/HtmlEntities.h"

#include <QXmlStreamReader>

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

// Any "<!ENTITY", or a "<!DOCTYPE" at or past from, in any case.
bool asksForDeclarations(QStringView text, qsizetype from)
{
    for (qsizetype i = text.indexOf(QLatin1String("<!")); i >= 0; i = text.indexOf(QLatin1String("<!"), i + 2)) {
        if (text.mid(i + 2, 6).compare(QLatin1String("ENTITY"), Qt::CaseInsensitive) == 0)
            return true;
        if (i >= from && text.mid(i + 2, 7).compare(QLatin1String("DOCTYPE"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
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
    if (htmlNames && body.contains(QLatin1Char('&'))) {
        // HTML names are not XML entities: stand a character reference in for
        // each known one; an unknown name stays and fails the parse.
        named.reserve(body.size());
        qsizetype from = 0;
        for (qsizetype i = body.indexOf(QLatin1Char('&')); i >= 0; i = body.indexOf(QLatin1Char('&'), i + 1)) {
            const qsizetype semi = body.mid(i + 1, 10).indexOf(QLatin1Char(';'));
            if (semi > 0 && isHtmlEntityName(body.mid(i + 1, semi))) {
                named += body.mid(from, i - from);
                named += QLatin1String("&#32;");
                from = i + 1 + semi + 1;
                i = from - 1;
            }
        }
        named += body.mid(from);
        body = named;
    }

    QString wrapped;
    wrapped.reserve(body.size() + 21);
    wrapped += QLatin1String("<vq-root>");
    wrapped += body;
    wrapped += QLatin1String("</vq-root>");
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
