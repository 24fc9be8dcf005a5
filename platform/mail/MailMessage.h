#pragma once
// One plain-text e-mail as it goes over SMTP: Date, Message-ID, From, To,
// Subject, MIME headers for text/plain in UTF-8 with 8bit transfer encoding,
// and the body with CRLF line ends. With an attachment the mail is
// multipart/mixed: the text, then the attachment in base64.

#include <QByteArray>
#include <QDateTime>
#include <QString>

struct MailMessage {
    QString from;      // a bare address
    QString to;        // a bare address
    QString subject;
    QString body;      // "\n" line ends; written as CRLF
    // One attachment (none while the bytes are empty).
    QByteArray attachment;
    QString attachmentName;   // "note.zip"
    QString attachmentType;   // "application/zip"
};

namespace MailFormat {

// The message text. CR and LF in the header values are dropped, so no value
// can add a header; a non-ASCII subject is written as an encoded word.
QByteArray compose(const MailMessage& message, const QDateTime& date);

// True when the text may stand in an SMTP envelope: one address, no white
// space, no angle brackets, no control characters.
bool isEnvelopeAddress(const QString& address);

} // namespace MailFormat
