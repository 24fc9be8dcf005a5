/*
 * Writes a mail as one MIME message: an outer multipart holds the text alternatives first and the
 * attachments after them. Bodies are encoded in base64 and header texts are flattened and encoded
 * where needed, so neither can disturb the lines around them. Attachment files are read while the
 * message is being built, and one that cannot be opened is reported by name instead of failing the
 * whole message.
 */
#include "editor/share/EmlWriter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocale>

namespace EmlWriter {

namespace {

const QByteArray kCrlf("\r\n");

// Breaks the base64 text after 76 characters, the most MIME allows on a line. 60 bytes become 80
// characters, written as lines of 76 and 4; empty data gives no line at all.
QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    out.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + kCrlf;
    return out;
}

QByteArray rfc5322Date(const QDateTime& date)
{
    const QDateTime d = date.toOffsetFromUtc(date.offsetFromUtc());
    // The sign is written separately and the rest uses absolute values: -12600 seconds are -210
    // minutes, which gives "-0330".
    const int off = d.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(off < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(off) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(off) % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps day and month names English, as mail headers require.
    return (QLocale::c().toString(d, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

bool isPlainAscii(const QString& s)
{
    for (QChar c : s) {
        // Control characters, tabs included, fail the test as well, so such a header text gets
        // encoded.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

QByteArray textPart(const QByteArray& type, const QString& text)
{
    return "Content-Type: " + type + "; charset=UTF-8" + kCrlf + "Content-Transfer-Encoding: base64" + kCrlf + kCrlf
           + base64Lines(text.toUtf8());
}

} // namespace

QByteArray encodedHeader(const QString& text)
{
    QString flat = text;
    // A line break would end the header and turn the rest into a new one.
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (isPlainAscii(flat))
        return flat.toLatin1();
    return "=?UTF-8?B?" + flat.toUtf8().toBase64() + "?=";
}

// Replaces each other character by an underscore, so "my file(1).jpg" becomes "my_file_1_.jpg".
QString safeFileName(const QString& name)
{
    QString out;
    for (QChar c : name) {
        if (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-'))
            out += c;
        else
            out += QLatin1Char('_');
    }
    return out.isEmpty() ? QStringLiteral("attachment") : out;
}

Result build(const MailBuilder::Mail& mail, const QDateTime& date)
{
    Result r;
    const QByteArray seed = QCryptographicHash::hash(mail.subject.toUtf8() + mail.html.toUtf8()
                                                         + date.toString(Qt::ISODate).toUtf8(),
                                                     QCryptographicHash::Sha1).toHex();
    // The same mail and date give the same boundaries. Base64 has no underscore, so no encoded
    // line can be mistaken for one.
    const QByteArray mixed = "=_vq_mixed_" + seed.left(24);
    const QByteArray alt = "=_vq_alt_" + seed.left(24);

    QByteArray m;
    m += "MIME-Version: 1.0" + kCrlf;
    m += "Date: " + rfc5322Date(date) + kCrlf;
    if (!mail.to.trimmed().isEmpty())
        m += "To: " + encodedHeader(mail.to.trimmed()) + kCrlf;
    m += "Subject: " + encodedHeader(mail.subject) + kCrlf;
    m += "X-Unsent: 1" + kCrlf;   // mail programs open the file as a draft to send
    m += "Content-Type: multipart/mixed; boundary=\"" + mixed + "\"" + kCrlf + kCrlf;
    m += "This is a multi-part message in MIME format." + kCrlf;

    m += "--" + mixed + kCrlf;
    m += "Content-Type: multipart/alternative; boundary=\"" + alt + "\"" + kCrlf + kCrlf;
    m += "--" + alt + kCrlf + textPart("text/plain", mail.plainText);
    m += "--" + alt + kCrlf + textPart("text/html", mail.html);
    // The trailing "--" closes the alternatives, so the attachments belong to the outer multipart.
    m += "--" + alt + "--" + kCrlf;

    for (const MailBuilder::Attachment& a : mail.attachments) {
        QFile f(a.path);
        // Opened before any header of the part is written, so a failure leaves no half part
        // behind.
        if (!f.open(QIODevice::ReadOnly)) {
            r.missing << a.name;
            continue;
        }
        const QByteArray data = f.readAll();
        const QByteArray name = safeFileName(a.name).toLatin1();
        m += "--" + mixed + kCrlf;
        m += "Content-Type: " + a.mimeType.toLatin1() + "; name=\"" + name + "\"" + kCrlf;
        m += "Content-Transfer-Encoding: base64" + kCrlf;
        m += "Content-Disposition: attachment; filename=\"" + name + "\"" + kCrlf + kCrlf;
        m += base64Lines(data);
    }
    m += "--" + mixed + "--" + kCrlf;
    r.message = m;
    return r;
}

} // namespace EmlWriter
