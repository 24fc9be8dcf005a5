/*
 * Reads the machine name from the kernel, counts calendar days between two moments, and lists the
 * objects embedded in a text document. Both attachment lists come from one walk over the blocks
 * and their fragments, so entry i of one belongs to entry i of the other as long as the document
 * is unchanged.
 */
#include "toolkit/controls/services/SmallHelpers.h"

#include <QTextBlock>
#include <QTextDocument>

#include <sys/utsname.h>

namespace {

template <typename Visit>
void forEachAttachment(const QTextDocument& document, Visit visit)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.objectType() == QTextFormat::NoObject && !format.isImageFormat())
                continue;
            // Equal neighbouring objects share a fragment: one entry per object character.
            const QString text = fragment.text();
            for (int i = 0; i < text.size(); ++i) {
                // Two equal images in a fragment at position 10 are reported as 10 and 11, with
                // the same format.
                if (text.at(i) == QChar::ObjectReplacementCharacter)
                    visit(format, fragment.position() + i);
            }
        }
    }
}

} // namespace

namespace SmallHelpers {

QString machine()
{
    struct utsname name {};
    if (uname(&name) != 0)
        return {};
    return QString::fromUtf8(name.machine);
}

int daysWithinEraFromDate(const QDateTime& from, const QDateTime& to, const QTimeZone& zone)
{
    // Both moments are put into the same zone before the day numbers are subtracted, so days of 23
    // or 25 hours still count as one.
    const qint64 a = from.toTimeZone(zone).date().toJulianDay();
    const qint64 b = to.toTimeZone(zone).date().toJulianDay();
    return int(b - a);
}

QList<QTextFormat> allAttachments(const QTextDocument& document)
{
    QList<QTextFormat> out;
    forEachAttachment(document, [&](const QTextCharFormat& f, int) { out << f; });
    return out;
}

QList<int> allAttachmentPositions(const QTextDocument& document)
{
    QList<int> out;
    forEachAttachment(document, [&](const QTextCharFormat&, int pos) { out << pos; });
    return out;
}

} // namespace SmallHelpers
