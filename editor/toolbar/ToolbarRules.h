#pragma once
// The decisions behind the editor's buttons, paper looks, fonts, kinds and
// kind menus, as plain functions. TextEditor applies them to its widgets.

#include "model/Data_Note.h"

#include <QColor>
#include <QString>

namespace ToolbarRules {

inline constexpr int kPaperCount = 18;

// ---- Priority ---------------------------------------------------------------
// 1 -> 2 -> 3 -> 4 -> 5 -> 0; any other value (0 included) -> 1.
int nextPriority(int priority);
// "check_priority_<n>.png" for 1..5, else the 0 picture.
QString priorityPicture(int priority);
// 1 for 1..5, else 0.4.
double priorityAlpha(int priority);

// ---- Paper and font ---------------------------------------------------------
// A paper index outside 0..17 counts as 0.
int normalizedPaper(int bgidx);
// Papers 7, 9, 10, 11 and 15 are dark.
bool isDarkPaper(int bgidx);
QString paperPicture(int bgidx);

struct FontChoice {
    int index = 0;    // 0: the system font
    int size = 16;
    bool operator==(const FontChoice&) const = default;
};
// An index outside 0..138 counts as 0, a size outside 10..128 as 16.
FontChoice clampFont(int fontidx, int fontsize);

// How the buttons are drawn on a paper. Colour types: 1 dark, 2 white.
struct ButtonLook {
    bool dark = false;
    int backAndAdd = 1;      // back and add
    int tools = 1;           // previous, next, share, attach, settings
    QColor lockNormal, lockHighlighted, lockSelected;
    QColor tagIcons;
};
// The toolkit's colours the looks are made of.
struct LookColors {
    QColor white = QColor(255, 255, 255);
    QColor black = QColor(0, 0, 0);
    QColor tint = QColor(0, 122, 255);
    QColor pureWhite = QColor(255, 255, 255);
};
// paperArt: the paper's own picture is drawn. Papers 2, 4 and 14 have a dark
// band at the top in it; drawn as their flat tone they have none, and their
// back and add buttons are dark as on the other light papers.
ButtonLook buttonLook(int bgidx, const LookColors& colors = {}, bool paperArt = true);

// ---- Kinds ------------------------------------------------------------------
// Note kinds: 0 note, 1 to-do, 2 event, 3 anniversary, 4 diary, 7 reminder.
enum MenuType { AddMenu = 11, KindMenu = 17, NewNoteKindMenu = 18 };
inline constexpr int kStoredKindMask = 0x1111;   // note, diary, anniversary, to-do

// The kind a row of a kind menu stands for; -1 for none (-1, or rows 4 and 5
// of the settings' kind menu, which are never enabled).
int kindForRow(int menuType, int row);
// The row showing a kind (marked in the kind menu); -1 for none.
int rowForKind(int kind);

struct Grants {
    double platformVersion = 7.0;
    int calendarGrant = 0;   // 1 granted
    int reminderGrant = 0;
};
// The enabled rows of the add menu and the new note's kind menu (bit 4*row)
// from the folder's kind filter.
int enabledRowsForFolder(int folderFilter, const Grants& grants);
// The enabled rows of a menu type.
int enabledRows(int menuType, int folderFilter, const Grants& grants);

// Changing a stored note's kind from the kind menu.
enum class KindChange { Nothing, AtOnce, Ask };
KindChange kindChange(int currentKind, int wantedKind);
// The note as the kind: first a plain note, then the wanted kind (each step
// resets the fields that depend on the kind).
void changeKind(Data_Note& note, int kind);

// What a chosen row of the add menu or of the new note's kind menu does.
struct NewNoteChoice {
    enum class Action { Nothing, NewNote, AskHost };
    Action action = Action::Nothing;
    int kind = 0;        // NewNote: the kind of the note
    int hostCode = 0;    // AskHost: 14 reminder, 13 event
};
NewNoteChoice newNoteChoice(int menuType, int row);

// ---- Info panel answers -----------------------------------------------------
struct InfoAnswer {
    bool checkLock = false;        // 4: a locked note only shows the message
    bool markModified = false;     // modifiedNote and noteDataChanged
    bool showPanel = false;        // the panel is shown again (before a save)
    bool toPlainNote = false;      // 3: the note becomes a plain note
    bool save = false;             // doneEdit YES
    bool openOptions = false;      // 4: the panel opens its options
};
InfoAnswer infoAnswer(int code);

// ---- The kind button of a new note --------------------------------------------
// It fades in when a new note starts; it fades out when the body scrolls or a
// touch or key passes through the editor, provided the fade-out is allowed
// and the button is fully shown. The permission comes 0.1 s after the
// keyboard appeared; every pass-through clears it.
class KindButtonFade {
public:
    static constexpr int kFadeMs = 250;
    static constexpr int kPermissionDelayMs = 100;

    void newNoteStarted() { shown_ = true; }
    void keyboardShownAndWaited() { allowed_ = true; }
    // True when the button fades out now.
    bool bodyScrolled();
    bool passedThrough();
    void hidden() { shown_ = false; }
    bool isShown() const { return shown_; }
    bool isAllowed() const { return allowed_; }

private:
    bool shown_ = false;
    bool allowed_ = false;
};

} // namespace ToolbarRules
