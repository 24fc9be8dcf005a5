#pragma once
// The two mails of the main screen (support and tell-a-friend); the mailto:
// link that carries them is MailComposition's.

#include "toolkit/mail/MailComposition.h"

#include <QString>
#include <QUrl>

namespace MainMail {

using MailComposition::Mail;
using MailComposition::mailtoUrl;
using MailComposition::plainBody;

// The support mail; firstLanguage "ko" (any case) gives the Korean subject.
Mail contactMail(const QString& firstLanguage, const QString& appVersion, double platformVersion,
                 const QString& deviceModel, const QString& supportAddress);
// The recommendation mail; without a link (none set) it carries the sentence only.
Mail friendMail(const QString& storeLink);

// Keys of the two shipped guide pages (GuideDlg shows its own copies).
inline const QString kHowToPage = QStringLiteral("https://velvet-quilo.example.org/howto");
inline const QString kLicencePage = QStringLiteral("https://velvet-quilo.example.org/licences");

} // namespace MainMail
