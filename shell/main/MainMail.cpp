#include "shell/main/MainMail.h"

#include "platform/core/Strings.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace MainMail {

Mail contactMail(const QString& firstLanguage, const QString& appVersion, double platformVersion,
                 const QString& deviceModel, const QString& supportAddress)
{
    const bool korean = firstLanguage.compare(QLatin1String("ko"), Qt::CaseInsensitive) == 0;
    Mail m;
    m.to = supportAddress;
    // What runs: the program's version and the system's own name and version.
    (void)platformVersion;
    const QString tail = QStringLiteral("<br/><br/><br/><br/><br/><br/><br/>Quilo Version : v%1<br/>System : %2")
                             .arg(appVersion, deviceModel);
    if (korean) {
        m.subject = QStringLiteral("[Quilo] Velvet Quilo for Linux 문의");
        m.htmlBody = tail;
    } else {
        m.subject = QStringLiteral("[Quilo] Question about Velvet Quilo for Linux");
        m.htmlBody = QStringLiteral("Support is only available in English.") + tail;
    }
    return m;
}

Mail friendMail(const QString& storeLink)
{
    Mail m;
    m.subject = LocalizedString(QStringLiteral("09_01"));
    m.htmlBody = LocalizedString(QStringLiteral("09_02"));
    if (!storeLink.trimmed().isEmpty())
        m.htmlBody += QStringLiteral("<a href=\"%1\">%1</a>").arg(storeLink.trimmed().toHtmlEscaped());
    return m;
}

QString plainBody(const QString& html)
{
    QString s = html;
    s.replace(QRegularExpression(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption),
              QStringLiteral("\n"));
    // A link keeps its address.
    s.replace(QRegularExpression(QStringLiteral("<a\\s+href=\"([^\"]*)\"[^>]*>[^<]*</a>"),
                                 QRegularExpression::CaseInsensitiveOption),
              QStringLiteral(" \\1"));
    s.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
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

} // namespace MainMail
