/*
 * Builds the line code point by code point, then measures it in graphemes and shortens it if
 * needed.
 */
#include "platform/peer/PeerName.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <utility>

namespace PeerName {

namespace {

bool dropped(char32_t c)
{
    if (c == 0x200C || c == 0x200D)
        return false;   // joiners: part of the text
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:   // a lone half of a pair
        return !QChar::isSpace(c);
    default:
        return false;
    }
}

} // namespace

QString shown(const QString& fromNetwork)
{
    QString line;
    line.reserve(fromNetwork.size());
    bool space = false;
    for (char32_t c : fromNetwork.toUcs4()) {
        if (QChar::isSpace(c)) {
            space = !line.isEmpty();
            continue;
        }
        if (dropped(c))
            continue;
        // A space is written only before the next kept character, so none leads or trails, and
        // "a", space, override mark, space, "b" gives "a b".
        if (std::exchange(space, false))
            line += QLatin1Char(' ');
        line += QString::fromUcs4(&c, 1);
    }
    // Cut between characters as a reader counts them, never inside one.
    QTextBoundaryFinder chars(QTextBoundaryFinder::Grapheme, line);
    int count = 0;
    qsizetype cut = -1;
    for (qsizetype at = chars.toNextBoundary(); at >= 0; at = chars.toNextBoundary()) {
        // With a limit of 40 the cut falls after character 39, leaving room for the ellipsis;
        // exactly 40 characters pass whole.
        if (++count == kShownLength - 1)
            cut = at;
        if (count > kShownLength)
            return line.left(cut).trimmed() + QChar(0x2026);
    }
    return line;
}

} // namespace PeerName
