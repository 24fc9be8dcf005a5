#pragma once
// What mail and print take of the shown note: its title, its body as the
// editor holds it (text, checkboxes, pictures in order, the map) and its font.

#include "editor/content/NoteContent.h"

#include <QFont>
#include <QString>

struct ShareContent {
    QString title;
    NoteContent::Body body;
    QFont font;          // the note's font (printing)
};
