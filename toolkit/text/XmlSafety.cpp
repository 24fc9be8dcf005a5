#include "toolkit/text/XmlSafety.h"

#include "toolkit/text/HtmlEntities.h"
#include "toolkit/text/TextRegex.h"

#include <QXmlStreamReader>

namespace vqtext {

bool isSafeXmlContent(const QString& text, bool htmlNames)
{
    if (text.isEmpty())
        return true;
    if (text.contains(QLatin1String("<!ENTITY"), Qt::CaseInsensitive))
        return false;

    bool ok = true;
    // The prolog may only stand at the start; the fragment is then wrapped in
    // one root element so that several top elements and bare text parse.
    QString body = regexReplaceAll(text, QStringLiteral("\\A\\s*<\\?xml[^>]*\\?>"), QString(), &ok);
    body = regexReplaceAll(body, QStringLiteral("\\A\\s*<!DOCTYPE[^\\[>]*>"), QString(), &ok);
    if (!ok || body.contains(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive))
        return false;

    if (htmlNames && body.contains(QLatin1Char('&'))) {
        // HTML names are not XML entities: stand a character reference in for
        // each known one; an unknown name stays and fails the parse.
        QString out;
        out.reserve(body.size());
        qsizetype i = 0;
        while (i < body.size()) {
            if (body[i] == QLatin1Char('&')) {
                const qsizetype semi = body.indexOf(QLatin1Char(';'), i + 1);
                if (semi > i + 1 && semi - i <= 10
                    && isHtmlEntityName(QStringView(body).mid(i + 1, semi - i - 1))) {
                    out += QLatin1String("&#32;");
                    i = semi + 1;
                    continue;
                }
            }
            out += body[i];
            ++i;
        }
        body = out;
    }

    const QString wrapped = QStringLiteral("<vq-root>") + body + QStringLiteral("</vq-root>");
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
