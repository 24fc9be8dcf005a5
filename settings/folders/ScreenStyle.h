#pragma once
// Fonts, colours and pictures shared by the folder settings screens.

#include "model/Data_Folder.h"
#include "toolkit/appearance/FunctionAppearance.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

namespace FolderStyle {

QFont bold(int px);
QFont plain(int px);
// The dark text of buttons and rows.
QColor darkText();
// A picture of the catalog by name ("list.png", "%d.png").
QImage picture(const QString& name);
QImage iconPicture(int iconidx);        // "%d.png"; null for 0
QImage backgroundPicture(int bgidx);    // "note_cell%d.png"
// The folder picture of a folder (not the top variant), and of a colour alone.
QImage folderPicture(const Data_Folder& folder);
QImage colorPicture(int themeidx);
FolderLook lookOf(const Data_Folder& folder);
// The application's animation setting for pushes and pops.
bool animated();

} // namespace FolderStyle
