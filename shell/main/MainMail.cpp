/*
 * Builds the two mails as values and sends nothing. The support mail picks fixed wording by
 * language, while the friend mail takes its text from LocalizedString and sets no recipient.
 */
#include "shell/main/MainMail.h"

#include "platform/core/Strings.h"

namespace MainMail {

Mail contactMail(const QString& firstLanguage, const QString& appVersion, double platformVersion,
                 const QString& deviceModel, const QString& supportAddress)
{
    // The whole code must match: "KO" counts as Korean, "ko-KR" gets the English mail.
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
    // A link of spaces alone adds nothing. Escaping keeps quotes and ampersands from breaking the
    // href.
    if (!storeLink.trimmed().isEmpty())
        m.htmlBody += QStringLiteral("<a href=\"%1\">%1</a>").arg(storeLink.trimmed().toHtmlEscaped());
    return m;
}

} // namespace MainMail
