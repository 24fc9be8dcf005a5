/*
 * Turns raw answer bytes into plain values and keeps no state between calls. The two XML readers
 * share one gate, then walk the text as a token stream, gathering character data and judging it
 * when an element ends. They differ on a broken document: the single-address reader keeps what it
 * already found, the forward reader returns nothing. The CSV reader skips the gate and goes by
 * commas and quotes alone.
 */
#include "editor/map/WebGeocodeAnswers.h"

#include "toolkit/text/XmlSafety.h"

#include <QXmlStreamReader>

namespace webgeo {

namespace {

// Checks the size before decoding. The text is filled even when the content check then fails, so
// callers must go by the return value.
bool safeXml(const QByteArray& xml, QString* text)
{
    if (xml.size() > kMaxAnswerBytes)
        return false;
    *text = QString::fromUtf8(xml);
    return vqtext::isSafeXmlContent(*text, false);
}

// Known words are matched first, then a status that is itself a number passes through: "602" gives
// 602, while any other word, or an empty status, gives 500.
int statusNumber(const QString& status)
{
    if (status == QLatin1String("OK") || status == QLatin1String("ZERO_RESULTS"))
        return 200;
    if (status == QLatin1String("INVALID_REQUEST"))
        return 400;
    if (status == QLatin1String("REQUEST_DENIED"))
        return 610;
    if (status == QLatin1String("OVER_QUERY_LIMIT"))
        return 620;
    bool ok = false;
    const int n = status.toInt(&ok);
    return ok ? n : 500;
}

} // namespace

QString firstFormattedAddress(const QByteArray& xml)
{
    QString text;
    if (!safeXml(xml, &text))
        return {};
    QXmlStreamReader reader(text);
    QString value;
    QString found;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            value.clear();
            break;
        case QXmlStreamReader::Characters:
            value += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            // An empty formatted_address leaves found empty, so a later one with text can still be
            // taken.
            if (reader.name() == QLatin1String("formatted_address") && found.isEmpty())
                found = value;
            break;
        default:
            break;
        }
    }
    // A document cut off mid-way still gives what it held before the break.
    return found;
}

// For 200,8,"1 Main St, York" the first field is 200 and the result is 1 Main St, York. Without a
// closing quote the address runs to the end.
QString csvAddress(const QByteArray& bytes)
{
    // Longer input is cut at the limit here, not refused as the XML is.
    const QString text = QString::fromUtf8(bytes.left(kMaxAnswerBytes));
    if (text.section(QLatin1Char(','), 0, 0).trimmed() != QLatin1String("200"))
        return {};
    const qsizetype open = text.indexOf(QLatin1Char('"'));
    if (open < 0)
        return {};
    const qsizetype close = text.indexOf(QLatin1Char('"'), open + 1);
    return close < 0 ? text.mid(open + 1) : text.mid(open + 1, close - open - 1);
}

std::optional<ForwardAnswer> parseForwardXml(const QByteArray& xml)
{
    QString text;
    if (!safeXml(xml, &text))
        return std::nullopt;
    QXmlStreamReader reader(text);
    ForwardAnswer answer;
    bool haveStatus = false;
    // Names of the open elements, root first, so an end tag can be judged by its depth and its
    // parents.
    QStringList path;
    QString value;
    struct Pending {
        QString address;
        double lat = 0, lng = 0;
        bool haveLoc = false;
        double swLat = 0, swLng = 0, neLat = 0, neLng = 0;
        int viewportParts = 0;
    } cur;
    auto parent = [&](int up) { return path.size() > up ? path.at(path.size() - 1 - up) : QString(); };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            value.clear();
            path << reader.name().toString();
            // Depth 2 is directly under the root. The reset keeps one result's address and corners
            // out of the next.
            if (path.last() == QLatin1String("result") && path.size() == 2)
                cur = Pending();
            break;
        case QXmlStreamReader::Characters:
            value += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QString name = path.isEmpty() ? QString() : path.last();
            const QString up1 = parent(1), up2 = parent(2);
            if (name == QLatin1String("status") && path.size() == 2) {
                answer.status = statusNumber(value.trimmed());
                haveStatus = true;
            } else if (name == QLatin1String("formatted_address") && up1 == QLatin1String("result")) {
                cur.address = value;
            } else if ((name == QLatin1String("lat") || name == QLatin1String("lng"))) {
                const double v = value.trimmed().toDouble();
                const bool isLat = name == QLatin1String("lat");
                if (up1 == QLatin1String("location") && up2 == QLatin1String("geometry")) {
                    (isLat ? cur.lat : cur.lng) = v;
                    cur.haveLoc = true;
                } else if (up1 == QLatin1String("southwest") && up2 == QLatin1String("viewport")) {
                    (isLat ? cur.swLat : cur.swLng) = v;
                    ++cur.viewportParts;
                } else if (up1 == QLatin1String("northeast") && up2 == QLatin1String("viewport")) {
                    (isLat ? cur.neLat : cur.neLng) = v;
                    ++cur.viewportParts;
                }
            } else if (name == QLatin1String("result") && path.size() == 2) {
                // A centre needs all four corner numbers: corners 10,20 and 12,24 give 11,22. With
                // any other count the location is used, and a result without one is left out.
                if (cur.viewportParts == 4)
                    answer.results << GeoAddress(cur.address, (cur.swLat + cur.neLat) / 2, (cur.swLng + cur.neLng) / 2);
                else if (cur.haveLoc)
                    answer.results << GeoAddress(cur.address, cur.lat, cur.lng);
            }
            if (!path.isEmpty())
                path.removeLast();
            // Otherwise a parent's end would see its last child's text as its own.
            value.clear();
            break;
        }
        default:
            break;
        }
    }
    // One parse error or a missing status refuses the whole answer, so a caller does not get a
    // partial list.
    if (reader.hasError() || !haveStatus)
        return std::nullopt;
    return answer;
}

} // namespace webgeo
