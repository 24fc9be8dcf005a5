/*
 * Gives the text tests a FunctionText that works without the real application around it, and small
 * helpers for JPEG bytes, plain files and zip archives. WiredText owns a dates object and passes
 * its conversions to the text object as callbacks, so footer dates come out the same on each
 * machine. The file and zip readers return an empty value when something cannot be opened, so a
 * test that needs to tell failure from empty content must check that itself. The PrintTo overloads
 * are found by GoogleTest when an expectation fails.
 */
#include "TextTestSupport.h"

#include <QBuffer>
#include <QFile>

WiredText::WiredText()
    : dates(std::make_unique<FunctionDates>(QStringLiteral("Asia/Seoul"), QStringLiteral("en_US")))
{
    NoteInfoServices s;
    // The callbacks keep this raw pointer, so the object in `dates` must outlive them. It does,
    // because `dates` is declared before `text` and is therefore destroyed after it.
    FunctionDates* d = dates.get();
    s.dateToUSString = [d](std::optional<double> v) { return d->getDateStrUSFromDate(v); };
    s.dateFromUSString = [d](const QString& t) { return d->getDateFromDateStrUS(t); };
    s.solarDateFromLunarText = [d](const QString& t) { return d->getDuedateFromLunarDuedateStr(t); };
    text.setNoteInfoServices(s);
}

// An impossible date gives -1 and not an empty optional, so tests can compare plain doubles.
double WiredText::date(int y, int mo, int d, int h, int mi) const
{
    return dates->getDateFromDay(y, mo, d, h, mi).value_or(-1);
}

QByteArray makeJpeg(int width, int height, int quality)
{
    QImage img(width, height, QImage::Format_RGB32);
    // The divisors scale the last column and row to 255: at width 40, x = 39 gives 39 * 255 / 39.
    // qMax keeps them at 1 for a picture one pixel wide or high.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.setPixel(x, y, qRgb((x * 255) / qMax(1, width - 1), (y * 255) / qMax(1, height - 1), 128));
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", quality);
    return out;
}

bool writeBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray scanData(const QByteArray& jpeg)
{
    // The explicit length 2 makes this a byte search for the marker. Without a match the result is
    // empty, not the whole input.
    const qsizetype at = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    return at < 0 ? QByteArray() : jpeg.mid(at);
}

QStringList zipEntries(const QString& zipPath)
{
    ZipReader r;
    return r.open(zipPath) ? r.entryNames() : QStringList();
}

QByteArray zipEntry(const QString& zipPath, const QString& name)
{
    ZipReader r;
    QByteArray out;
    if (r.open(zipPath))
        r.readEntry(name, &out);
    // A missing entry and an entry of zero bytes both come back empty here.
    return out;
}

QString fixturePath(const QString& name)
{
    return QStringLiteral(VQ_TEXT_TEST_DATA "/") + name;
}

void PrintTo(const Data_Note& n, std::ostream* os)
{
    // Format 'f' with no decimals prints a large time value in full, where the default format
    // would shorten it to an exponent.
    auto date = [](std::optional<double> d) { return d ? QString::number(*d, 'f', 0) : QStringLiteral("none"); };
    QString days;
    for (int d = 0; d < 7; ++d)
        days += n.repeatdayofweek(d) ? QLatin1Char('1') : QLatin1Char('0');
    *os << QStringLiteral("{created %1 due %2 font %3/%4 bg %5 tags \"%6\" checked %7 type %8 prio %9 status %10 "
                          "nodate %11 html %12 repeat %13/%14/%15/%16 alarm %17/%18/%19 extra %20/%21/%22 \"%23\"}")
               .arg(date(n.createdate()), date(n.duedate()))
               .arg(n.fontidx()).arg(n.fontsize()).arg(n.bgidx())
               .arg(n.tags())
               .arg(n.checked()).arg(n.notetype()).arg(n.priority()).arg(n.status()).arg(n.nodate()).arg(n.html())
               .arg(n.repeatmode()).arg(n.repeatunit()).arg(n.repeatcount()).arg(days)
               .arg(n.alarm()).arg(n.alarmvalunit()).arg(n.alarmvalcount())
               .arg(n.extraint1()).arg(n.extraint2()).arg(n.extraint3())
               .arg(n.extratext3())
               .toStdString();
}

void PrintTo(const QString& s, std::ostream* os)
{
    QString e = s;
    // Line breaks and tabs become visible escapes, so two strings that differ only in white space
    // can be told apart in the output.
    e.replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    *os << '"' << e.toStdString() << '"';
}
