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
        qsizetype from = 0;
        for (qsizetype i = body.indexOf(QLatin1Char('&')); i >= 0; i = body.indexOf(QLatin1Char('&'), i + 1)) {
            const qsizetype semi = QStringView(body).mid(i + 1, 10).indexOf(QLatin1Char(';'));
            if (semi > 0 && isHtmlEntityName(QStringView(body).mid(i + 1, semi))) {
                out += QStringView(body).mid(from, i - from);
                out += QLatin1String("&#32;");
                from = i + 1 + semi + 1;
                i = from - 1;
            }
        }
        out += QStringView(body).mid(from);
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
