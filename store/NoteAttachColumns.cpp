/*
 * Splits the "|" separated attachment columns of a note into places, file names and map parts, and
 * joins places back into attachinfo text. The functions share no state and report no errors, so
 * places followed by attachInfoText can give a shorter text than the one read. fileNames and
 * mapInfo return names as they stand; isPlainFileName is a separate test for the caller to make.
 */
#include "store/NoteAttachColumns.h"

namespace NoteAttachColumns {

namespace {

bool kindOf(const QString& word, Kind* kind)
{
    if (word == QLatin1String("IMAGE"))
        *kind = Kind::Image;
    else if (word == QLatin1String("DRAW"))
        *kind = Kind::Draw;
    else if (word == QLatin1String("MAP"))
        *kind = Kind::Map;
    else
        return false;
    return true;
}

const char* wordOf(Kind kind)
{
    switch (kind) {
    case Kind::Image: return "IMAGE";
    case Kind::Draw: return "DRAW";
    case Kind::Map: return "MAP";
    }
    return "IMAGE";
}

} // namespace

QList<Place> places(const QString& attachinfo)
{
    QList<Place> out;
    QStringList parts = attachinfo.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        Place p;
        if (!kindOf(parts[i].trimmed(), &p.kind))
            continue;
        if (i + 1 >= parts.size())
            break;
        bool ok = false;
        const int offset = parts[i + 1].trimmed().toInt(&ok);
        // In "IMAGE|DRAW|40" the offset of IMAGE does not parse, i stays put, and the next round
        // reads DRAW with 40.
        if (!ok)
            continue;   // the next part may be a kind word; look at it again
        ++i;
        if (offset < 0)
            continue;
        p.offset = offset;
        out.append(p);
    }
    return out;
}

QString attachInfoText(const QList<Place>& places)
{
    QStringList parts;
    for (const Place& p : places) {
        parts << QLatin1String(wordOf(p.kind));
        parts << QString::number(p.offset);
    }
    return parts.join(QLatin1Char('|'));
}

QStringList fileNames(const QString& column)
{
    return column.split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

MapInfo mapInfo(const QString& column)
{
    MapInfo info;
    // Empty parts stay, unlike in fileNames, because a part's meaning is its position: "||Main St"
    // is an address without coordinates.
    QStringList parts = column.split(QLatin1Char('|'));
    if (parts.size() >= 1)
        info.latitude = parts[0];
    if (parts.size() >= 2)
        info.longitude = parts[1];
    // A separator after the file name adds empty parts: they name nothing.
    while (parts.size() > 3 && parts.last().isEmpty())
        parts.removeLast();
    if (parts.size() >= 4) {
        // "1|2|a|b|c.png" has five parts: mid(2, 2) rejoins "a|b", and "c.png" is the file name.
        info.address = parts.mid(2, parts.size() - 3).join(QLatin1Char('|'));
        info.fileName = parts.last();
    } else if (parts.size() == 3) {
        info.address = parts[2];
    }
    return info;
}

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace NoteAttachColumns
