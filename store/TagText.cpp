#include "store/TagText.h"

#include "model/FieldText.h"

#include <QStringList>

namespace TagText {

QString nameKey(QStringView name)
{
    QString key = name.toString();
    for (QChar& c : key) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return key;
}

QList<Pair> pairs(const QString& text)
{
    QList<Pair> out;
    if (text.isEmpty())
        return out;
    const QStringList parts = text.split(QLatin1Char('|'));
    // The stored form's last number is followed by one "|", so a text ends in
    // an empty part: pairs are read two by two and a final empty part (or a
    // final lone part) becomes a pair with an empty name.
    for (int i = 0; i < parts.size(); i += 2) {
        if (i == parts.size() - 1 && parts[i].isEmpty())
            break;
        Pair p;
        p.number = FieldText::leadingInt(parts[i]);
        if (i + 1 < parts.size())
            p.name = parts[i + 1];
        out.append(p);
    }
    return out;
}

QString storedForm(const QList<int>& numbers)
{
    QString out;
    for (int i = 0; i < numbers.size(); ++i) {
        out += QStringLiteral("%1|").arg(numbers[i], 5, 10, QLatin1Char('0'));
        if (i + 1 < numbers.size())
            out += QLatin1Char('|');
    }
    return out;
}

QList<int> numbers(const QString& text)
{
    QList<int> out;
    for (const Pair& p : pairs(text))
        out.append(p.number);
    return out;
}

bool containsNumber(const QString& text, int number)
{
    for (const Pair& p : pairs(text)) {
        if (p.number == number)
            return true;
    }
    return false;
}

} // namespace TagText
