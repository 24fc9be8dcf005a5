/*
 * Fills the about values from a built-in JSON resource and the service settings, then derives the
 * two outgoing addresses from them. The address functions work on what they are handed, so the
 * caller supplies the test for what can be opened and the language.
 */
#include "settings/options/AboutLinks.h"

#include "platform/secrets/ServiceConfig.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

AboutValues AboutValues::load()
{
    AboutValues v;
    QFile f(QStringLiteral(":/data/about.json"));
    // Without the resource the result stays empty altogether, the configured web values included.
    if (!f.open(QIODevice::ReadOnly))
        return v;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    v.copyright = o.value(QStringLiteral("copyright")).toString();
    v.handle = o.value(QStringLiteral("handle")).toString();
    for (const QJsonValue& t : o.value(QStringLiteral("social")).toArray())
        v.socialTemplates << t.toString();
    // Appended last, so it is tried after the resource's own templates.
    v.socialTemplates << ServiceConfig::socialPage();
    v.website = ServiceConfig::websiteAddress();
    v.helpPage = QUrl(o.value(QStringLiteral("helpPage")).toString());
    v.licencePage = QUrl(o.value(QStringLiteral("licencePage")).toString());
    return v;
}

namespace AboutLinks {

std::optional<QUrl> socialAddress(const AboutValues& v, const std::function<bool(const QUrl&)>& canOpen)
{
    // The handle is ours, but it is still percent-encoded as a path/query part.
    const QString handle = QString::fromUtf8(QUrl::toPercentEncoding(v.handle));
    // Taken by value because replace changes the string in place.
    for (QString t : v.socialTemplates) {
        if (t.trimmed().isEmpty())
            continue;
        const QUrl url(t.replace(QStringLiteral("{handle}"), handle));
        if (url.isValid() && canOpen && canOpen(url))
            return url;
    }
    return std::nullopt;
}

QUrl websiteAddress(const AboutValues& v, const QString& language)
{
    if (v.website.trimmed().isEmpty())
        return {};
    QUrl url(v.website);
    QUrlQuery q(url);
    // An older "lang" goes first so that one remains: "?lang=de&x=1" with "fr" becomes
    // "?x=1&lang=fr".
    q.removeAllQueryItems(QStringLiteral("lang"));
    q.addQueryItem(QStringLiteral("lang"), language.isEmpty() ? QStringLiteral("en") : language);
    url.setQuery(q);
    return url;
}

} // namespace AboutLinks
