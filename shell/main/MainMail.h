#pragma once
// The two mails of the main screen (support and tell-a-friend) and the
// mailto: link that carries them to the desktop's mail program: recipient,
// subject and body, each percent-encoded as UTF-8.

#include <QString>
#include <QUrl>

namespace MainMail {

struct Mail {
    QString subject;
    QString htmlBody;
    QString to;       // empty: no recipient
};

// The support mail; firstLanguage "ko" (any case) gives the Korean subject.
Mail contactMail(const QString& firstLanguage, const QString& appVersion, double platformVersion,
                 const QString& deviceModel, const QString& supportAddress);
// The recommendation mail; without a link (none set) it carries the sentence only.
Mail friendMail(const QString& storeLink);

// The body as plain text for a mailto: link (line breaks for <br/>, no tags).
QString plainBody(const QString& html);
QUrl mailtoUrl(const Mail& mail);

// Keys of the two shipped guide pages (GuideDlg shows its own copies).
inline const QString kHowToPage = QStringLiteral("https://velvet-quilo.example.org/howto");
inline const QString kLicencePage = QStringLiteral("https://velvet-quilo.example.org/licences");

} // namespace MainMail
