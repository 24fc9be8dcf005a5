#pragma once
// An RFC 5322 message with MIME parts for a mail the desktop's mail program
// opens as a draft: the text as plain and HTML alternatives, then each
// attachment in base64. Attachments whose file cannot be read are left out
// and named in `missing`.

#include "editor/share/MailBuilder.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

namespace EmlWriter {

struct Result {
    QByteArray message;
    QStringList missing;   // attachment names whose file could not be read
};

Result build(const MailBuilder::Mail& mail, const QDateTime& date);

// "=?UTF-8?B?...?=" for a header text that is not plain ASCII; ASCII as it is.
QByteArray encodedHeader(const QString& text);
// A file name free of characters a header must not hold.
QString safeFileName(const QString& name);

} // namespace EmlWriter
