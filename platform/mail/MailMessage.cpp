/*
 * Builds the complete text of a mail in memory, headers first, then the body and an optional
 * base64 part. Header values pass through headerValue() before they are written, and the subject
 * and attachment name then go through encodedWord(). Each line written here ends in CRLF, and the
 * body is converted to match. The address check is separate: compose() does not call it, so
 * callers check addresses themselves.
 */
#include "platform/mail/MailMessage.h"

#include <QLocale>
#include <QRandomGenerator>

#include <cstdlib>

namespace {

// A line break would end the header and let the rest pass as a new one: "Hi\r\nBcc: x" becomes "Hi
// Bcc: x".
QString headerValue(QString value)
{
    value.remove(QLatin1Char('\r'));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value.trimmed();
}

// Printable ASCII is returned unchanged. Anything else is encoded as a whole: "é" is the bytes C3
// A9 and gives "=?UTF-8?B?w6k=?=".
QByteArray encodedWord(const QString& text)
{
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

QByteArray domainOf(const QString& address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? QByteArray("localhost") : address.mid(at + 1).toLatin1();
}

} // namespace

namespace MailFormat {

bool isEnvelopeAddress(const QString& address)
{
    if (address.isEmpty() || address.count(QLatin1Char('@')) != 1)
        return false;
    for (QChar c : address) {
        // The first test covers space, tab, CR, LF and the other low control characters; angle
        // brackets are refused because the SMTP client wraps the address in them.
        if (c.unicode() <= 0x20 || c == QLatin1Char('<') || c == QLatin1Char('>') || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

QByteArray compose(const MailMessage& message, const QDateTime& date)
{
    const QString from = headerValue(message.from);
    const QString to = headerValue(message.to);
    const QByteArray id = QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '.'
        + QByteArray::number(date.toSecsSinceEpoch()) + '@' + domainOf(from);
    QByteArray out;
    // The offset is in seconds, and the sign is taken off before dividing: -12600 gives 210
    // minutes, then 3 and 30, written as "-0330".
    const int offset = date.offsetFromUtc();
    const int absMinutes = std::abs(offset) / 60;
    const QByteArray zone = QByteArray(offset < 0 ? "-" : "+")
        + QByteArray::number(absMinutes / 60).rightJustified(2, '0')
        + QByteArray::number(absMinutes % 60).rightJustified(2, '0');
    // The C locale keeps day and month names in English, as mail dates require, whatever the
    // user's language is.
    out += "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1()
        + zone + "\r\n";
    out += "Message-ID: <" + id + ">\r\n";
    out += "From: <" + from.toUtf8() + ">\r\n";
    out += "To: <" + to.toUtf8() + ">\r\n";
    out += "Subject: " + encodedWord(headerValue(message.subject)) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    const bool attached = !message.attachment.isEmpty();
    const QByteArray boundary = "=_vq_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    if (attached) {
        out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
        out += "--" + boundary + "\r\n";
    }
    // With an attachment these lines head the first part, since the blank line above has closed
    // the mail's own headers; without one they belong to the mail itself.
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: 8bit\r\n";
    out += "\r\n";
    QString body = message.body;
    // CR goes first so that an existing CRLF does not turn into CR CR LF.
    body.remove(QLatin1Char('\r'));
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    out += body.toUtf8();
    // The boundary below must begin on its own line. An empty body needs nothing, as the text then
    // already ends with the blank line.
    if (!out.endsWith("\r\n"))
        out += "\r\n";
    if (attached) {
        QString name = headerValue(message.attachmentName);
        // The name is written between quotes, so a quote inside it would end the parameter early.
        name.remove(QLatin1Char('"'));
        const QString type = headerValue(message.attachmentType).isEmpty() ? QStringLiteral("application/octet-stream")
                                                                           : headerValue(message.attachmentType);
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + type.toLatin1() + "; name=\"" + encodedWord(name) + "\"\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; filename=\"" + encodedWord(name) + "\"\r\n\r\n";
        const QByteArray b64 = message.attachment.toBase64();
        // MIME limits encoded lines to 76 characters: 100 bytes make 136 characters, written as
        // lines of 76 and 60.
        for (qsizetype i = 0; i < b64.size(); i += 76)
            out += b64.mid(i, 76) + "\r\n";
        out += "--" + boundary + "--\r\n";
    }
    return out;
}

} // namespace MailFormat
