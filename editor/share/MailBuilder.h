#pragma once
// The mail of a note: subject, HTML body, JPEG attachments and the map link.
// Pure, except that attachment paths name files under the attachment folders.
//
// Attachments are numbered by their place among the note's pictures, from 1
// (a photo, a map and a photo are image_1.jpg, map_2.jpg and image_3.jpg).
// The body is the note's share text with "<", ">" and "&" escaped before its
// line breaks become "<br/>", so a note's text always arrives as text.

#include "editor/share/ShareContent.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace MailBuilder {

inline const QString kDefaultMapHost = QStringLiteral("maps.google.com");

struct Attachment {
    QString name;        // image_1.jpg, draw_2.jpg, map_3.jpg
    QString path;        // the file it is read from
    QString mimeType = QStringLiteral("image/jpeg");
    bool operator==(const Attachment&) const = default;
};

struct Mail {
    QString to;          // the recipient; empty: none
    QString subject;
    QString html;        // the HTML body
    QString plainText;   // the same for mail programs that take plain text only
    QList<Attachment> attachments;
};

// Escapes "&", "<", ">" and '"' for HTML text.
QString escapeHtml(const QString& text);

// The map's page on the web map service; empty when the map value has fewer
// than four fields (latitude, longitude, address, file).
QString mapUrl(const QString& mapInfo, const QString& host = kDefaultMapHost);
// The anchor to it, its text the address (the coordinates when there is none).
QString mapAnchor(const QString& mapInfo, const QString& host = kDefaultMapHost);

// pathOf(kind, name): the file of an attachment (kind 1 photo, 2 map, 3 drawing).
Mail build(const ShareContent& content, const std::function<QString(int kind, const QString& name)>& pathOf,
           const QString& mapHost = kDefaultMapHost);

// A well-formed "mailto:" URL carrying the subject and the plain body.
QUrl mailtoUrl(const Mail& mail);

} // namespace MailBuilder
