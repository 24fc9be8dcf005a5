/*
 * Gives the folder settings screens one place for their fonts, text colour and pictures. Pictures
 * come either from the image catalog by file name or, for folders and colours, from the global
 * gFunction. Where gFunction is used, a null pointer leads to a fixed colour or a null image.
 */
#include "settings/folders/ScreenStyle.h"

#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"

namespace FolderStyle {

QFont bold(int px)
{
    QFont f = FunctionAppearance::defaultBoldFontWithSize(px);
    // Sets the size again in pixels, so px holds whatever unit the font helper used.
    f.setPixelSize(px);
    return f;
}

QFont plain(int px)
{
    QFont f = FunctionAppearance::defaultFontWithSize(px);
    f.setPixelSize(px);
    return f;
}

QColor darkText() { return gFunction ? gFunction->blackButtonTextColor : QColor(63, 63, 63); }

QImage picture(const QString& name) { return ImageCatalog::image(name); }

QImage iconPicture(int iconidx)
{
    // Index 7 loads "7.png"; zero and negative indexes give a null image without asking the
    // catalog.
    return iconidx > 0 ? ImageCatalog::image(QStringLiteral("%1.png").arg(iconidx)) : QImage();
}

QImage backgroundPicture(int bgidx) { return ImageCatalog::image(QStringLiteral("note_cell%1.png").arg(bgidx)); }

FolderLook lookOf(const Data_Folder& folder)
{
    FolderLook look;
    look.idx = folder.idx();
    look.themeidx = folder.themeidx();
    look.type = folder.type();
    look.defaultCalendar = folder.defaultCalendar();
    look.defaultReminderList = folder.defaultReminderList();
    return look;
}

QImage folderPicture(const Data_Folder& folder)
{
    if (!gFunction)
        return QImage();
    return gFunction->getFolderImageWithFolderData(lookOf(folder), false);
}

QImage colorPicture(int themeidx)
{
    return gFunction ? gFunction->getFolderImageWithFolderIdx(1, themeidx, nullptr, false) : QImage();
}

bool animated() { return gSettings.animateTransitions; }

} // namespace FolderStyle
