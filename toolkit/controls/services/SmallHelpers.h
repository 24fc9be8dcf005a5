#pragma once
// Small shared helpers: the machine's model identifier, calendar-day
// differences and the attachments of a rich text.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTextFormat>
#include <QTimeZone>

class QTextDocument;

namespace SmallHelpers {

// The hardware identifier of this machine (the kernel's machine name, e.g. "x86_64").
QString machine();

// Calendar days from the first date to the second in that time zone: 23:59
// of one day to 00:01 of the next is 1, swapped -1.
int daysWithinEraFromDate(const QDateTime& from, const QDateTime& to,
                          const QTimeZone& zone = QTimeZone::systemTimeZone());

// The objects embedded in a text (images and other object characters), in
// text order, and the offsets (UTF-16 code units) at which they stand.
QList<QTextFormat> allAttachments(const QTextDocument& document);
QList<int> allAttachmentPositions(const QTextDocument& document);

} // namespace SmallHelpers
