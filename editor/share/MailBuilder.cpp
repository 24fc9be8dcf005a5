/*
 * Builds a note's mail from its share content, keeping an HTML and a plain version side by side.
 * Pictures become attachment entries that hold a name and a path; no file is opened here. A map
 * also adds its link to both texts, taken from the note's one map value. The finished mail can be
 * turned into a mailto URL, which carries less than the mail itself.
 */
#include "editor/share/MailBuilder.h"

namespace MailBuilder {

namespace {

struct MapFields {
    QString latitude, longitude, address, file;
};

bool mapFields(const QString& mapInfo, MapFields* out)
{
    const QStringList f = mapInfo.split(QLatin1Char('|'));
    // Fields after the fourth are ignored.
    if (mapInfo.isEmpty() || f.size() < 4)
        return false;
    *out = {f[0], f[1], f[2], f[3]};
    return true;
}

QString pictureName(int kind, int number)
{
    const char* prefix = kind == NoteContent::KindMap ? "map" : kind == NoteContent::KindDrawing ? "draw" : "image";
    return QStringLiteral("%1_%2.jpg").arg(QLatin1String(prefix)).arg(number);
}

} // namespace

QString escapeHtml(const QString& text) { return text.toHtmlEscaped(); }

// "48.1|11.5|Main Square|m.jpg" gives the query 48.1,11.5%20(Main%20Square); commas and brackets
// are left unencoded.
QString mapUrl(const QString& mapInfo, const QString& host)
{
    MapFields m;
    if (!mapFields(mapInfo, &m))
        return {};
    QString q = m.latitude + QLatin1Char(',') + m.longitude;
    if (!m.address.isEmpty())
        q += QStringLiteral(" (") + m.address + QLatin1Char(')');
    return QStringLiteral("http://") + host + QStringLiteral("/maps?q=")
           + QString::fromLatin1(QUrl::toPercentEncoding(q, ",()"));
}

QString mapAnchor(const QString& mapInfo, const QString& host)
{
    MapFields m;
    if (!mapFields(mapInfo, &m))
        return {};
    const QString text = m.address.isEmpty() ? m.latitude + QLatin1Char(',') + m.longitude : m.address;
    // The URL is escaped too, since it stands inside a quoted attribute.
    return QStringLiteral("<a href=\"") + escapeHtml(mapUrl(mapInfo, host)) + QStringLiteral("\">")
           + escapeHtml(text) + QStringLiteral("</a>");
}

Mail build(const ShareContent& content, const std::function<QString(int, const QString&)>& pathOf,
           const QString& mapHost)
{
    Mail mail;
    mail.subject = content.title;
    const QString text = NoteContent::shareText(content.body);
    // Escaped first: the line breaks added next are the only markup.
    mail.html = escapeHtml(text).replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    mail.plainText = QString(text).remove(QChar(NoteContent::kObject));

    int i = 0;
    for (const NoteContent::Attachment& a : content.body.attachments) {
        if (a.isCheckbox())
            continue;
        ++i;   // every picture counts, even one of no kind
        const int kind = a.kind();
        if (kind == NoteContent::KindMap) {
            const QString anchor = mapAnchor(content.body.mapInfo, mapHost);
            // A map without a usable map value adds neither file nor link, yet its number stays
            // used: the next picture after map 2 is still 3.
            if (anchor.isEmpty())
                continue;
            // Without pathOf the bare file name serves as the path.
            mail.attachments << Attachment{pictureName(kind, i), pathOf ? pathOf(kind, a.fileName) : a.fileName};
            mail.html += QStringLiteral("<br/>") + anchor;
            mail.plainText += QLatin1Char('\n') + mapUrl(content.body.mapInfo, mapHost);
        } else if (kind == NoteContent::KindPhoto || kind == NoteContent::KindDrawing) {
            mail.attachments << Attachment{pictureName(kind, i), pathOf ? pathOf(kind, a.fileName) : a.fileName};
        }
    }
    mail.html += QStringLiteral("<a href=\"#\"></a>");
    return mail;
}

// Leaves out the recipient and the attachments. Line breaks become CRLF before encoding, so each
// arrives as %0D%0A, the form mailto URLs use.
QUrl mailtoUrl(const Mail& mail)
{
    // Each value percent-encoded whole, so "&", "=", "+" and "#" stay text.
    QString s = QStringLiteral("mailto:?subject=")
                + QString::fromLatin1(QUrl::toPercentEncoding(mail.subject))
                + QStringLiteral("&body=")
                + QString::fromLatin1(QUrl::toPercentEncoding(QString(mail.plainText).replace(QLatin1Char('\n'), QStringLiteral("\r\n"))));
    // Strict mode rejects a malformed string instead of repairing it.
    return QUrl(s, QUrl::StrictMode);
}

} // namespace MailBuilder
