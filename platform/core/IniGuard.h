#pragma once
// Qt's INI reader decodes values of the forms "@Variant(...)" and
// "@DateTime(...)" with QDataStream, which trusts the lengths it reads: a few
// bytes can make it reserve gigabytes. Our settings files are read by
// SettingsFormat, which never decodes such values; this check comes first and
// takes the lines that could hold one out of a file that may have come from
// outside, keeping the file as it was aside and naming the keys in the log.
// We never write such values (a text starting with "@" is written as "@@...").
//
// The check cuts the text into lines exactly as Qt's reader does (CR, LF,
// quotes spanning lines, a backslash joining lines, ";" ending a line); the
// settings reader uses the same cut. Within a value it errs on the safe side:
// an element that may start with a single "@" after Qt's unescaping, literal
// or escaped, counts. A form it misses is still never decoded by our reader.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

namespace IniGuard {

// One logical line: bytes [start, start + length) of the text, and the place
// of its first "=" outside quotes (-1 when none).
struct Line {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;
};

// The logical lines of text in order, as QSettings' INI reader cuts them
// (a UTF-8 byte order mark at the start is skipped, as it does).
std::vector<Line> logicalLines(QByteArrayView text);

// True when value (the bytes after a line's "="), or any element of it, may
// reach Qt's value decoding.
bool mayHoldEncodedValue(QByteArrayView value);

// text without the lines mayHoldEncodedValue() refuses; the keys of the lines
// taken out are appended to *dropped (may be null).
QByteArray withoutEncodedValues(QByteArrayView text, QStringList* dropped);

struct Outcome {
    enum Kind {
        Untouched,   // nothing to take out (or no file)
        Cleaned,     // lines taken out; the file as it was is kept at aside
        SetAside,    // the file could not be cleaned: renamed to aside
        Refused      // neither cleaned nor moved (a read-only folder): do not open it
    } kind = Untouched;
    QStringList dropped;
    QString aside;
};

// A free name beside path for a bad file kept aside: "<path>.bad-<time>".
QString asideName(const QString& path);

// Makes the file at path safe for QSettings before it is opened (and logs
// what it took out). The file as
// it was is never lost: it is copied (or, failing that, renamed) to
// "<path>.bad-<time>" before anything changes. Unless the outcome is Refused,
// QSettings may then open path.
Outcome cleanFile(const QString& path);

} // namespace IniGuard
