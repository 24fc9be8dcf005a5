/*
 * Lists where pictures stand in a text, writes and parses the marker strings for drawings and
 * maps, and breaks lines before checkbox glyphs. Both passes over a text copy the stretches
 * between hits, with from at the first character not yet copied. The functions share no state.
 */
#include "toolkit/text/PictureMarks.h"

QString takeOutPictureMarks(QString& text, QChar mark)
{
    qsizetype p = text.indexOf(mark);
    if (p < 0)
        return QString();
    QString info;
    QString out;
    out.reserve(text.size());
    int k = 0;
    qsizetype from = 0;
    for (; p >= 0; p = text.indexOf(mark, p + 1)) {
        out += QStringView(text).mid(from, p - from);
        // With marks at 1 and 3 in "a#b#c", the text becomes "abc" and the result
        // "IMAGE|1|IMAGE|2": the second offset is 3 - 1.
        from = p + 1;
        // p - k: the offset once the k marks before this one are gone.
        info += QStringLiteral("%1IMAGE|%2").arg(k == 0 ? QString() : QStringLiteral("|")).arg(p - k);
        ++k;
    }
    out += QStringView(text).mid(from);
    text = out;
    return info;
}

QString drawingExifMarker()
{
    return QStringLiteral("Quilo|DRAW");
}

QString mapExifMarker(const QString& latitude, const QString& longitude)
{
    // The two-argument arg fills both places in one pass, so a "%2" inside latitude stays as it
    // is.
    return QStringLiteral("Quilo|MAP|%1|%2").arg(latitude, longitude);
}

PictureMarker parseExifMarker(const QString& marker)
{
    PictureMarker m;
    const QStringList parts = marker.split(QLatin1Char('|'));
    if (parts.size() == 2 && parts[1] == QLatin1String("DRAW")) {
        m.kind = PictureMarker::Drawing;
    } else if (parts.size() == 4 && parts[1] == QLatin1String("MAP")) {
        m.kind = PictureMarker::Map;
        m.latitude = parts[2];
        m.longitude = parts[3];
    }
    return m;
}

QString breakBeforeMidLineGlyphs(const QString& text)
{
    QString out;
    qsizetype from = 0;
    // Whether the text so far, tags left aside, ends at a line start.
    bool atLineStart = true;
    bool inTag = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (inTag) {
            inTag = u != u'>';
        } else if (u == u'<') {
            inTag = true;
        } else if (u == 0x2611 || u == 0x25FB) {
            if (!atLineStart) {
                if (out.isEmpty())
                    out.reserve(n + 16);
                out += QStringView(text).mid(from, i - from);
                out += QLatin1Char('\n');
                from = i;
            }
            // A second glyph right after this one gets its own break.
            atLineStart = false;
        } else {
            atLineStart = u == u'\n';
        }
    }
    // A glyph at index 0 needs no break, so from is still 0 only when none was added.
    if (from == 0)
        return text;
    out += QStringView(text).mid(from);
    return out;
}
