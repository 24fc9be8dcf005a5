#pragma once
// A mail for the desktop's mail program and the mailto: link that carries it:
// recipient, subject and body, each percent-encoded as UTF-8.

#include <QString>
#include <QUrl>

namespace MailComposition {

struct Mail {
    QString subject;
    QString htmlBody;
    QString to;       // empty: no recipient
};

// The body as plain text for a mailto: link (line breaks for <br/>, no tags).
QString plainBody(const QString& html);
QUrl mailtoUrl(const Mail& mail);

} // namespace MailComposition
