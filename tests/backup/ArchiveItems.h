#pragma once
// Hand-made index items for the restore tests.

#include "backup/NoteIndexXml.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

inline QString folderItem(int idx, const QString& title, int sync = 1, int type = 0)
{
    return QStringLiteral("<folderitem><idx>%1</idx><title>%2</title><iconidx>5</iconidx><themeidx>6</themeidx>"
                          "<fontidx>0</fontidx><fontsize>16</fontsize><bgidx>0</bgidx><listviewmode>0</listviewmode>"
                          "<listorder>0</listorder><listorder2>0</listorder2><type>%3</type><themetype>0</themetype>"
                          "<sync>%4</sync></folderitem>")
        .arg(idx)
        .arg(NoteIndexXml::escapeTitle(title))
        .arg(type)
        .arg(sync);
}

// A note item with the given children after idx, folderidx, regdate and title.
inline QString noteItem(int idx, int folder, const QString& title, const QString& more = {})
{
    return QStringLiteral("<noteitem><idx>%1</idx><folderidx>%2</folderidx><regdate>1780000000.000000</regdate>"
                          "<title>%3</title>%4</noteitem>")
        .arg(idx)
        .arg(folder)
        .arg(NoteIndexXml::escapeTitle(title))
        .arg(more);
}

inline const QByteArray kDefaultPassword = "quilo4backup27";

// The text of a date element and the date a note keeps of it: only a date the
// app could have written (nothing: the field stays as a new note has it).
struct DateCase {
    const char* label;
    const char* text;
    std::optional<double> kept;
};

inline const QList<DateCase> kDateCases = {
    {"infinity", "inf", std::nullopt},
    {"minus infinity", "-inf", std::nullopt},
    {"not a number", "NaN", std::nullopt},
    {"not a number in lower case", "nan", std::nullopt},
    {"a word", "soon", std::nullopt},
    {"a number with words after it", "1769000000 or so", std::nullopt},
    {"beyond a double", "1e400", std::nullopt},
    {"the year 5,828,963", "183882168921600.000000", std::nullopt},
    {"a second after 2 January 2101", "4134067201.000000", std::nullopt},
    {"a second before 31 December 1899", "-2209075201.000000", std::nullopt},
    {"a date of 2026", "1769000000.000000", 1769000000.0},
    {"with a fraction and blanks", " 1769000000.5 ", 1769000000.5},
    {"the first of 1900", "-2208988800.000000", -2208988800.0},
    {"the last second of 2100", "4133980799.000000", 4133980799.0},
    {"no date as the app writes it", "0.000000", 0.0},
};

// The names of a "tags" element and the tags a note keeps of them: the first
// NoteIndexXml::kMaxTagsPerNote different ones, names told apart as the
// store tells them (ASCII letters without regard to case, nothing else).
struct TagCase {
    QString label;
    QString names;
    QStringList kept;   // sorted
    bool cut = false;   // different names past the bound were left out: the outcome names the note
};

// "<prefix>0" ... "<prefix><n-1>".
inline QStringList numberedNames(const QString& prefix, int n)
{
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << prefix + QString::number(i);
    return names;
}

inline QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

inline QList<TagCase> tagCases()
{
    const int most = NoteIndexXml::kMaxTagsPerNote;
    return {
        {"two tags", "work,home", {"home", "work"}},
        {"blank names", " , ,x,", {"x"}},
        {"at the bound", numberedNames("a", most).join(','), sorted(numberedNames("a", most))},
        {"at the bound, then one of them again", (numberedNames("f", most) << "F0").join(','),
         sorted(numberedNames("f", most))},
        {"one past the bound", numberedNames("b", most + 1).join(','), sorted(numberedNames("b", most)), true},
        {"thirty thousand names", numberedNames("c", 30000).join(','), sorted(numberedNames("c", most)), true},
        {"one name again and again", QStringLiteral("d,D, d ,e,").repeated(2000), {"d", "e"}},
        {"accents are not case", QString::fromUtf8("\u00c9t\u00e9,\u00e9t\u00e9"),
         sorted({QString::fromUtf8("\u00c9t\u00e9"), QString::fromUtf8("\u00e9t\u00e9")})},
        {"ASCII letters are", "Tag,tag,TAG", {"Tag"}},
    };
}
