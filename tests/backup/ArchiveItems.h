#pragma once
// Hand-made index items for the restore tests.

#include "backup/NoteIndexXml.h"

#include <QString>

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
