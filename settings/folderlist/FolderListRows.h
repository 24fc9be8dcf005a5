#pragma once
// What a row of the folder list editor or chooser shows, and where: texts,
// kinds, which rows can be ticked, and the frames of a row's parts. Pure
// functions over a folder's fields.

#include <QRect>
#include <QString>

class Data_Folder;
class QFontMetrics;

namespace FolderListRows {

enum class Mode { Editor, Chooser };

inline constexpr int kRowHeight = 66;
// The editor's Options button beside each row's picture.
inline constexpr int kOptionsButtonWidth = 56;
inline constexpr int kHeaderHeight = 127;
inline constexpr int kPopoverWidth = 320;
inline constexpr int kPopoverHeight = 460;

inline bool isSeparator(int type) { return type == -2; }
inline bool isMirror(int type) { return type == -3 || type == -4; }

// The editor leaves the all-notes root (position 0) out: row r is position r + 1.
inline int positionOfRow(Mode mode, int row) { return mode == Mode::Editor ? row + 1 : row; }
inline int rowOfPosition(Mode mode, int position) { return mode == Mode::Editor ? position - 1 : position; }
int rowCount(Mode mode, int listSize);

// The row's title: the root's name in the chooser, "<  divider  >" for a
// separator, the bare title for a calendar mirror or an uncounted list, else
// "title (count)".
QString title(Mode mode, const Data_Folder& folder, int position);
// The folder's row title as drawn in `width` with `fm`: a title too long is
// cut at the end of its name with an ellipsis, its count kept whole
// ("Archi… (84783)"), so that a count never reads as another number. It is
// never wider than `width`, but for a count that alone is: a room too narrow
// for the count and an ellipsis shows the count alone ("(84783)").
QString fittedTitle(Mode mode, const Data_Folder& folder, int position, const QFontMetrics& fm, int width);
// The small kind text under the title; empty when hidden.
QString kindText(int type);
// Ordinary folders only: separators and mirror folders cannot be ticked.
bool chooserCanSelect(int position, int type);
// The delete button's text key for a row of this kind.
QString deleteButtonKey(int type);

struct Frames {
    QRect picture;
    QRect icon;
    QRect title;
    QRect kind;
};
Frames frames(Mode mode, bool hasIcon, bool kindShown, bool root);

// The header's two fixed rows (editor only), for the view's width.
struct HeaderFrames {
    QRect todayPicture, todayLabel, todayButton;
    QRect allPicture, allLabel, allButton;
    QRect itemView;
    int lineY1 = 63;
    int lineY2 = 126;
};
HeaderFrames headerFrames(int width);

} // namespace FolderListRows
