/*
 * Builds the HTML pages of the Wi-Fi backup as UTF-8 bytes. They are all put together the same
 * way: head opens the document and a framed box, the body is appended piece by piece, and kTail
 * closes what head opened. Localized texts come out of text already escaped, while file names, the
 * date and links are escaped where they are inserted.
 */
#include "backup/lan/BackupHttp.h"

#include "platform/core/Strings.h"

#include <QUrl>

namespace {

// Callers insert the result as it is; escaping it a second time would show "&amp;" where "&" is
// meant.
QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key)).toHtmlEscaped();
}

// title is inserted without escaping, so it has to be a result of text.
QString head(const QString& title)
{
    return QStringLiteral("<html><head>"
                          "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=UTF-8\">"
                          "<title>%1</title>"
                          "<style>html {background-color:#FFFFFF} body { background-color:#FFFFFF; "
                          "font-family:Tahoma,Arial,Helvetica,sans-serif; font-size:18px; margin:15px; border:3px;  "
                          "padding:15px; } </style>"
                          "</head><body><div style=\"border:#aaa 3px solid; padding:6 40 10 40; margin:10 20 10 20\">")
        .arg(title);
}

const QString kTail = QStringLiteral("</div></body></html>");

// "?t=TOKEN" (the token is hex: nothing to escape).
QString tokenQuery(const QString& token)
{
    // Begins the query, so it must directly follow a path: after "/" it gives "/?t=TOKEN".
    return QStringLiteral("?t=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

} // namespace

namespace BackupHttp {

QByteArray page(const std::optional<BackupOffer>& offer, const QString& token, const QString& nowText)
{
    QString html = head(text("34_17"));
    html += QStringLiteral("<h1>%1</h1>").arg(text("34_17"));
    html += QStringLiteral("<bq>%1</bq>").arg(text("34_18"));
    if (offer) {
        // Percent-encoding keeps characters such as "#" and "?" part of the path: "a#1.qlb"
        // becomes "/a%231.qlb".
        const QString href = QStringLiteral("/") + QString::fromLatin1(QUrl::toPercentEncoding(offer->fileName))
            + tokenQuery(token);
        html += QStringLiteral("<p>");
        // One arg call fills all four places in a single pass, so a "%20" in the link is not taken
        // for a placeholder. 1536 bytes show as 1.5 Kb.
        html += QStringLiteral("<a href=\"%1\">%2</a>\t\t(%3 Kb, %4)<br />\n")
                    .arg(href.toHtmlEscaped(), offer->fileName.toHtmlEscaped(),
                         QString::asprintf("%8.1f", double(offer->size) / 1024.0), nowText.toHtmlEscaped());
        html += QStringLiteral("</p>");
    }
    html += kTail;
    return html.toUtf8();
}

} // namespace BackupHttp

namespace RestoreHttp {

QByteArray page(int status, const QString& token)
{
    QString html = head(text("34_19"));
    html += QStringLiteral("<h1>%1</h1>").arg(text("34_19"));
    // Idle has no case of its own: it and any unknown value get the upload form.
    switch (status) {
    case Waiting: html += QStringLiteral("<bq>%1</bq>").arg(text("34_20")); break;
    case Restored: html += QStringLiteral("<bq>%1</bq>").arg(text("34_21")); break;
    case Failed: html += QStringLiteral("<bq>%1</bq>").arg(text("34_22")); break;
    default:
        html += QStringLiteral("<bq>%1<br/><br/></bq>").arg(text("34_23"));
        // The post is a new request and needs the token in its address. Without the multipart
        // encoding a browser would send only the file's name, not its content.
        html += QStringLiteral("<form action=\"/%1\" method=\"post\" enctype=\"multipart/form-data\" name=\"form1\" "
                               "id=\"form1\">")
                    .arg(tokenQuery(token).toHtmlEscaped());
        html += QStringLiteral("<label>%1 : ").arg(text("34_24"));
        html += QStringLiteral("<input type=\"file\" name=\"file\" id=\"file\" />");
        html += QStringLiteral("</label>");
        html += QStringLiteral("<label>");
        html += QStringLiteral("<input type=\"submit\" name=\"button\" id=\"button\" value=\"Submit\" />");
        html += QStringLiteral("</label>");
        html += QStringLiteral("</form>");
        break;
    }
    html += kTail;
    return html.toUtf8();
}

QByteArray refusedPage(const QString& token)
{
    QString html = head(text("34_19"));
    html += QStringLiteral("<h1>%1</h1>").arg(text("34_19"));
    html += QStringLiteral("<bq>%1</bq>").arg(text("bk_page_busy"));
    // A plain link to the start address: following it does not send the file again.
    html += QStringLiteral("<p><a href=\"/%1\">%2</a></p>").arg(tokenQuery(token).toHtmlEscaped(), text("bk_page_back"));
    html += kTail;
    return html.toUtf8();
}

QByteArray forbiddenPage(bool restore)
{
    // The page names what was asked for but holds no link and no token, as the request came
    // without one.
    const QString title = restore ? text("34_19") : text("34_17");
    QString html = head(title);
    html += QStringLiteral("<h1>%1</h1>").arg(title);
    html += QStringLiteral("<bq>%1</bq>").arg(text("bk_page_no_code"));
    html += kTail;
    return html.toUtf8();
}

} // namespace RestoreHttp
