/*
 * Works out what a folder row shows and where its parts go, from the mode, the folder and its
 * position. Position is the index in the whole list, with the root at 0, and is not always the row
 * number. title() builds the full text, fittedTitle() cuts it to a width, and both ask
 * showsCount() whether a count belongs there. Nothing is stored between calls.
 */
#include "settings/folderlist/FolderListRows.h"

#include "platform/core/Strings.h"
#include "model/Data_Folder.h"

#include <QFontMetrics>

#include <algorithm>

namespace FolderListRows {

namespace {

// Rows of counted folders: not the chooser's root, a separator, a calendar
// mirror or a list still being counted.
bool showsCount(Mode mode, const Data_Folder& folder, int position)
{
    return !(mode == Mode::Chooser && position == 0) && !isSeparator(folder.type()) && folder.type() != -3 &&
           folder.itemcount() != -1;
}

QString countSuffix(const Data_Folder& folder) { return QStringLiteral(" (%1)").arg(folder.itemcount()); }

} // namespace

int rowCount(Mode mode, int listSize)
{
    // Keeps an empty list from giving -1 rows in the editor.
    if (listSize <= 0)
        return 0;
    // The editor leaves out the root: a list of 6 gives 5 rows there and 6 in the chooser.
    return mode == Mode::Editor ? listSize - 1 : listSize;
}

QString title(Mode mode, const Data_Folder& folder, int position)
{
    if (mode == Mode::Chooser && position == 0) {
        const QString extra = LocalizedString(QStringLiteral("05_07"));
        const QString name = LocalizedString(QStringLiteral("05_06"));
        // Both texts are passed in one arg() call, so a percent sign in the first is not taken as
        // a place for the second.
        return extra.isEmpty() ? name : QStringLiteral("%1 %2").arg(name, extra);
    }
    if (isSeparator(folder.type()))
        return QStringLiteral("<  %1  >").arg(LocalizedString(QStringLiteral("21_20")));
    if (!showsCount(mode, folder, position))
        return folder.title();
    return folder.title() + countSuffix(folder);
}

// Cuts the name rather than the count. At width 100 with a suffix 24 wide, the name is elided to
// 76 and the suffix follows whole.
QString fittedTitle(Mode mode, const Data_Folder& folder, int position, const QFontMetrics& fm, int width)
{
    const QString whole = title(mode, folder, position);
    if (fm.horizontalAdvance(whole) <= width)
        return whole;
    if (!showsCount(mode, folder, position))
        return fm.elidedText(whole, Qt::ElideRight, width);
    const QString suffix = countSuffix(folder);
    // A suffix wider than the row would give negative room, so it stops at 0.
    const int nameRoom = std::max(0, width - fm.horizontalAdvance(suffix));
    const QString name = fm.elidedText(folder.title(), Qt::ElideRight, nameRoom);
    // When nothing of the name is left, the count stands alone without its leading space.
    return name.isEmpty() ? suffix.trimmed() : name + suffix;
}

QString kindText(int type)
{
    if (type == -3)
        return LocalizedString(QStringLiteral("103_03"));
    if (type == -4)
        return LocalizedString(QStringLiteral("108_01"));
    return {};
}

bool chooserCanSelect(int position, int type)
{
    // The root can be chosen whatever its type, so position is tested first.
    return position == 0 || (!isSeparator(type) && !isMirror(type));
}

QString deleteButtonKey(int type)
{
    return isMirror(type) ? QStringLiteral("108_04") : QStringLiteral("21_15");
}

// A shown kind line moves the title up to make room below it, from 19 to 16 in the editor. hasIcon
// matters only in the editor and root only in the chooser, where the root's title starts at 10
// instead of beside the icon.
Frames frames(Mode mode, bool hasIcon, bool kindShown, bool root)
{
    Frames f;
    if (mode == Mode::Editor) {
        f.picture = QRect(18, 4, 180, 55);
        f.icon = hasIcon ? QRect(35, 16, 38, 38) : QRect(35, 12, 38, 38);
        f.title = kindShown ? QRect(75, 16, 108, 30) : QRect(75, 19, 108, 30);
        f.kind = QRect(75, 37, 140, 14);
    } else {
        f.picture = QRect(10, 4, 220, 55);
        f.icon = QRect(26, 12, 38, 38);
        f.title = root ? QRect(10, 18, 186, 30) : (kindShown ? QRect(70, 16, 140, 30) : QRect(70, 20, 140, 30));
        f.kind = QRect(70, 37, 140, 14);
    }
    return f;
}

// The second line repeats the first 63 lower. Only the buttons and itemView follow the width: at
// 320 the buttons start at 206, just right of the pictures, which end at 204. A narrower header
// would make them overlap.
HeaderFrames headerFrames(int width)
{
    HeaderFrames h;
    h.todayPicture = QRect(18, 2, 186, 50);
    h.todayLabel = QRect(18, 3, 186, 50);
    h.todayButton = QRect(width - 114, 16, 60, 30);
    h.allPicture = QRect(18, 65, 186, 50);
    h.allLabel = QRect(18, 66, 186, 50);
    h.allButton = QRect(width - 114, 79, 60, 30);
    h.itemView = QRect(0, 5, width, 132);
    return h;
}

} // namespace FolderListRows
