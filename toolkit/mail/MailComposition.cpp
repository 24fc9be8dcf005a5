/*
 * Reduces a mail's HTML body to plain text by a fixed series of replacements and joins recipient,
 * subject and body into one mailto: link, leaving out the fields that are empty.
 */
#include "toolkit/mail/MailComposition.h"

#include <QRegularExpression>
#include <QStringList>

namespace MailComposition {

QString plainBody(const QString& html)
{
    QString s = html;
    s.replace(QRegularExpression(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption),
              QStringLiteral("\n"));
    // A link keeps its address.
    s.replace(QRegularExpression(QStringLiteral("<a\\s+href=\"([^\"]*)\"[^>]*>[^<]*</a>"),
                                 QRegularExpression::CaseInsensitiveOption),
              QStringLiteral(" \\1"));
    // Tags go before the entities are decoded; otherwise a written "&lt;b&gt;" would become a tag
    // and vanish.
    s.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // Must come last: "&amp;lt;" stands for the text "&lt;" and would end as "<" if the ampersand
    // were decoded first.
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

QUrl mailtoUrl(const Mail& mail)
{
    // Built by hand: every part percent-encoded, so "&", "?" or "#" in a
    // subject cannot start another field.
    auto enc = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s, "@")); };
    QString text = QStringLiteral("mailto:") + enc(mail.to);
    QStringList fields;
    if (!mail.subject.isEmpty())
        fields << QStringLiteral("subject=") + enc(mail.subject);
    const QString body = plainBody(mail.htmlBody);
    if (!body.isEmpty())
        fields << QStringLiteral("body=") + enc(body);
    if (!fields.isEmpty())
        text += QLatin1Char('?') + fields.join(QLatin1Char('&'));
    return QUrl(text, QUrl::StrictMode);
}

} // namespace MailComposition
