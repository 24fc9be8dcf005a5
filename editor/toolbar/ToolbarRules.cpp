/*
 * Turns stored note values and menu choices into what the editor shows or does next. The functions
 * keep no state and replace out-of-range input with a default instead of failing. A menu row
 * becomes a kind in kindForRow, on which newNoteChoice builds its action. Only KindButtonFade
 * remembers anything, in two flags that its callers set and clear.
 */
#include "editor/toolbar/ToolbarRules.h"
#include "model/ModelConstants.h"

namespace ToolbarRules {

int nextPriority(int priority)
{
    return priority >= 1 && priority <= 4 ? priority + 1 : priority == 5 ? 0 : 1;
}

QString priorityPicture(int priority)
{
    const int n = priority >= 1 && priority <= 5 ? priority : 0;
    return QStringLiteral("check_priority_%1.png").arg(n);
}

double priorityAlpha(int priority) { return priority >= 1 && priority <= 5 ? 1.0 : 0.4; }

int normalizedPaper(int bgidx) { return bgidx >= 0 && bgidx < kPaperCount ? bgidx : 0; }

bool isDarkPaper(int bgidx)
{
    switch (normalizedPaper(bgidx)) {
    case 7: case 9: case 10: case 11: case 15: return true;
    default: return false;
    }
}

QString paperPicture(int bgidx) { return QStringLiteral("bg_doc%1.png").arg(normalizedPaper(bgidx)); }

FontChoice clampFont(int fontidx, int fontsize)
{
    // Index and size are checked apart, so one bad value leaves the other alone: (200, 12) gives
    // index 0 with size 12.
    FontChoice f;
    f.index = fontidx >= 0 && fontidx <= 138 ? fontidx : 0;
    f.size = fontsize >= 10 && fontsize <= 128 ? fontsize : 16;
    return f;
}

ButtonLook buttonLook(int bgidx, const LookColors& c, bool paperArt)
{
    const int bg = normalizedPaper(bgidx);
    ButtonLook look;
    look.dark = isDarkPaper(bg);
    if (look.dark) {
        look.backAndAdd = 2;
        look.tools = 2;
        look.lockNormal = c.white;
        look.lockHighlighted = c.black;
        look.lockSelected = c.tint;
        look.tagIcons = c.pureWhite;
    } else {
        // These light papers have a dark band at the top.
        look.backAndAdd = paperArt && (bg == 2 || bg == 4 || bg == 14) ? 2 : 1;
        look.tools = 1;
        look.lockNormal = c.black;
        look.lockHighlighted = c.white;
        look.lockSelected = c.tint;
        look.tagIcons = c.black;
    }
    return look;
}

int kindForRow(int menuType, int row)
{
    // Must stay the inverse of rowForKind: row 2 gives kind 3, and kind 3 gives row 2. KindMenu is
    // the exception, as its rows 4 and 5 give no kind.
    switch (row) {
    case 0: return 0;
    case 1: return 4;
    case 2: return 3;
    case 3: return 1;
    case 4: return menuType == KindMenu ? -1 : 7;
    case 5: return menuType == KindMenu ? -1 : 2;
    default: return -1;
    }
}

int rowForKind(int kind)
{
    switch (kind) {
    case 0: return 0;
    case 4: return 1;
    case 3: return 2;
    case 1: return 3;
    case 7: return 4;
    case 2: return 5;
    default: return -1;
    }
}

int enabledRowsForFolder(int filter, const Grants& g)
{
    // Only a grant of exactly 1 counts as given; any other value is passed on as false.
    return kindMenuMask(filter, g.platformVersion, g.reminderGrant == 1, g.calendarGrant == 1);
}

int enabledRows(int menuType, int folderFilter, const Grants& grants)
{
    // The kind menu ignores filter and grants. 0x1111 sets bits 0, 4, 8 and 12, which are rows 0
    // to 3, the same rows that kindForRow maps for this menu.
    return menuType == KindMenu ? kStoredKindMask : enabledRowsForFolder(folderFilter, grants);
}

KindChange kindChange(int currentKind, int wantedKind)
{
    // A row without a kind arrives as -1 and changes nothing, as does the current kind. Otherwise
    // 0 to 4 goes at once, while 4 to 0 asks first.
    if (wantedKind < 0 || wantedKind == currentKind)
        return KindChange::Nothing;
    return currentKind == 0 ? KindChange::AtOnce : KindChange::Ask;
}

void changeKind(Data_Note& note, int kind)
{
    note.setNoteType(0);
    note.setNoteType(kind);
}

NewNoteChoice newNoteChoice(int menuType, int row)
{
    NewNoteChoice c;
    const int kind = kindForRow(menuType, row);
    if (kind < 0)
        return c;
    // Kinds 7 and 2 are handed to the host, and the kind field stays 0: row 4 of the add menu
    // gives code 14, row 5 gives 13.
    if (kind == 7 || kind == 2) {
        c.action = NewNoteChoice::Action::AskHost;
        c.hostCode = kind == 7 ? 14 : 13;
        return c;
    }
    c.action = NewNoteChoice::Action::NewNote;
    c.kind = kind;
    return c;
}

InfoAnswer infoAnswer(int code)
{
    InfoAnswer a;
    switch (code) {
    case 0:
        a.markModified = a.save = true;
        break;
    case 1:
        a.markModified = a.save = a.showPanel = true;
        break;
    case 2:
        a.showPanel = true;
        break;
    case 3:
        a.toPlainNote = a.save = true;
        break;
    case 4:
        a.checkLock = a.save = a.openOptions = true;
        break;
    default:
        break;
    }
    return a;
}

bool KindButtonFade::bodyScrolled()
{
    if (!shown_ || !allowed_)
        return false;
    // The permission is left set here; only passedThrough takes it away.
    shown_ = false;
    return true;
}

bool KindButtonFade::passedThrough()
{
    // Decided before the permission is cleared, since clearing it first would make the answer
    // false every time. The permission goes even when the button is already hidden.
    const bool fade = shown_ && allowed_;
    allowed_ = false;
    if (fade)
        shown_ = false;
    return fade;
}

} // namespace ToolbarRules
