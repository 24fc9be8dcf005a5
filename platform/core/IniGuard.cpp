#include "platform/core/IniGuard.h"
#include "platform/core/WholeFile.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QSaveFile>

namespace IniGuard {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isSpecial(char c) { return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\'; }

QByteArrayView withoutByteOrderMark(QByteArrayView text)
{
    return text.startsWith("\xef\xbb\xbf") ? text.sliced(3) : text;
}

// One line from pos on, by the reader's own rules; false at the end.
bool nextLine(QByteArrayView text, qsizetype& pos, Line& line)
{
    const qsizetype size = text.size();
    bool inQuotes = false;
    line.equals = -1;
    qsizetype start = pos;
    while (start < size && isSpace(text[start]))
        ++start;

    qsizetype i = start;
    while (i < size) {
        char c = text[i];
        while (!isSpecial(c)) {
            if (++i == size)
                goto done;
            c = text[i];
        }
        ++i;
        if (c == '=') {
            if (!inQuotes && line.equals == -1)
                line.equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        } else if (c == '\\') {
            // The escaped byte never ends the line; CR LF or LF CR after it count as one.
            if (i < size) {
                const char e = text[i++];
                if (i < size) {
                    const char e2 = text[i];
                    if ((e == '\n' && e2 == '\r') || (e == '\r' && e2 == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else {   // ';'
            if (i == start + 1) {
                // A comment line: skipped, the line goes on after it.
                while (i < size && text[i] != '\n' && text[i] != '\r')
                    ++i;
                while (i < size && isSpace(text[i]))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;   // the rest, from ";", is a comment of its own
                goto done;
            }
        }
    }
done:
    pos = i;
    line.start = start;
    line.length = i - start;
    return line.length > 0;
}

bool isSimpleEscape(char c)
{
    switch (c) {
    case 'a': case 'b': case 'f': case 'n': case 'r': case 't': case 'v':
    case '"': case '?': case '\'': case '\\':
        return true;
    default:
        return false;
    }
}

} // namespace

QString asideName(const QString& path)
{
    const QString base = path + QStringLiteral(".bad-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = base;
    for (int n = 2; QFile::exists(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

std::vector<Line> logicalLines(QByteArrayView text)
{
    const qsizetype offset = text.size() - withoutByteOrderMark(text).size();
    text = withoutByteOrderMark(text);
    std::vector<Line> lines;
    qsizetype pos = 0;
    Line line;
    while (nextLine(text, pos, line)) {
        line.start += offset;
        if (line.equals >= 0)
            line.equals += offset;
        lines.push_back(line);
    }
    return lines;
}

bool mayHoldEncodedValue(QByteArrayView value)
{
    bool elementStart = true;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (elementStart && isSpace(c))
            continue;   // Qt skips blanks there; line ends count too, to be safe
        if (c == '"') {
            quoted = !quoted;   // adds nothing to the element
            continue;
        }
        if (c == '\\') {
            if (++i >= value.size())
                return false;
            const char e = value[i];
            if (isSimpleEscape(e)) {
                elementStart = false;   // one character, never "@"
            } else if (e == 'x' || e == 'X' || (e >= '0' && e <= '7')) {
                if (elementStart)
                    return true;   // a hex or octal escape could make "@"
            } else if (e == '\n' || e == '\r') {
                // A joined line adds nothing; CR LF or LF CR count as one.
                if (i + 1 < value.size() && (value[i + 1] == '\n' || value[i + 1] == '\r') && value[i + 1] != e)
                    ++i;
            }
            // Any other escaped byte is dropped by Qt: adds nothing.
            continue;
        }
        if (elementStart) {
            if (c == '@')
                return !(i + 1 < value.size() && value[i + 1] == '@');
            elementStart = false;
        }
        if (c == ',' && !quoted)
            elementStart = true;
    }
    return false;
}

QByteArray withoutEncodedValues(QByteArrayView text, QStringList* dropped)
{
    QByteArray kept;
    kept.reserve(text.size());
    qsizetype copied = 0;
    for (const Line& line : logicalLines(text)) {
        if (line.equals < 0)
            continue;
        const qsizetype valueStart = line.equals + 1;
        if (!mayHoldEncodedValue(text.sliced(valueStart, line.start + line.length - valueStart)))
            continue;
        kept.append(text.sliced(copied, line.start - copied));
        copied = line.start + line.length;
        if (dropped)
            dropped->append(QString::fromUtf8(text.sliced(line.start, line.equals - line.start).trimmed()));
    }
    kept.append(text.sliced(copied));
    return kept;
}

namespace {

Outcome cleaned(const QString& path)
{
    Outcome outcome;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return outcome;
    const QByteArray bytes = file.readAll();
    const bool readable = file.error() == QFileDevice::NoError;
    file.close();

    QByteArray clean;
    if (readable) {
        clean = withoutEncodedValues(bytes, &outcome.dropped);
        if (outcome.dropped.isEmpty())
            return outcome;
    }

    outcome.aside = asideName(path);
    bool kept = false;
    if (readable && QFile::copy(path, outcome.aside)) {
        // Taking lines out never makes another refused one; checked, since a
        // miss here would hand Qt the very value this guards against.
        QStringList again;
        (void)withoutEncodedValues(clean, &again);
        QSaveFile out(path);
        kept = again.isEmpty() && out.open(WholeFile::kWriteMode) && out.write(clean) == clean.size() && out.commit();
        if (!kept)
            QFile::remove(outcome.aside);
    }
    if (kept) {
        outcome.kind = Outcome::Cleaned;
        return outcome;
    }
    // Never let Qt decode it: the whole file goes aside and reading starts empty.
    outcome.kind = QFile::rename(path, outcome.aside) ? Outcome::SetAside : Outcome::Refused;
    if (outcome.kind == Outcome::Refused)
        outcome.aside.clear();
    return outcome;
}

} // namespace

Outcome cleanFile(const QString& path)
{
    Outcome outcome = cleaned(path);
    if (outcome.kind != Outcome::Untouched)
        qWarning().noquote() << QStringLiteral("Settings file %1: values no setting of ours holds were dropped (%2); "
                                               "the file as it was is kept as %3")
                                    .arg(path, outcome.dropped.join(QStringLiteral(", ")),
                                         outcome.aside.isEmpty() ? QStringLiteral("(nowhere: left unread)") : outcome.aside);
    return outcome;
}

} // namespace IniGuard
