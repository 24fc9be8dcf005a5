/*
 * Moves the four pen indexes between memory and the user defaults, and decides what a tap on a
 * tool button leads to. load and store must agree on the offset for each key set, since the
 * dialog's stored numbers are one higher than the indexes and the pad's are not.
 */
#include "PenSettings.h"

#include "platform/defaults/UserDefaults.h"

namespace {
struct KeyNames { const char* size; const char* color; const char* highSize; const char* highColor; };
const KeyNames kDialog{"OPT_PENSIZE", "OPT_PENCOLOR", "OPT_HIGHPENSIZE", "OPT_HIGHPENCOLOR"};
const KeyNames kPad{"OPT_MEMOPENSIZE", "OPT_MEMOPENCOLOR", "OPT_MEMOHIGHPENSIZE", "OPT_MEMOHIGHPENCOLOR"};
} // namespace

PenSettings PenSettings::load(const UserDefaults& d, Keys keys) {
    PenSettings s;
    if (keys == Keys::Dialog) {
        // The size key alone tells whether the dialog ever stored its pens; at 0 all four defaults
        // stand. Otherwise a stored 3 gives index 2.
        if (d.integerForKey(kDialog.size) == 0) return s;
        s.penSizeIdx = d.integerForKey(kDialog.size) - 1;
        s.penColorIdx = d.integerForKey(kDialog.color) - 1;
        s.highPenSizeIdx = d.integerForKey(kDialog.highSize) - 1;
        s.highPenColorIdx = d.integerForKey(kDialog.highColor) - 1;
    } else {
        s.penSizeIdx = d.integerForKey(kPad.size);
        s.penColorIdx = d.integerForKey(kPad.color);
        s.highPenSizeIdx = d.integerForKey(kPad.highSize);
        s.highPenColorIdx = d.integerForKey(kPad.highColor);
    }
    return s;
}

void PenSettings::store(UserDefaults& d, Keys keys) const {
    const int add = keys == Keys::Dialog ? 1 : 0;
    const KeyNames& k = keys == Keys::Dialog ? kDialog : kPad;
    d.setInteger(k.size, penSizeIdx + add);
    d.setInteger(k.color, penColorIdx + add);
    d.setInteger(k.highSize, highPenSizeIdx + add);
    d.setInteger(k.highColor, highPenColorIdx + add);
    d.synchronize();
}

ToolTap ToolSelection::tap(int tool) {
    ToolTap t;
    if (tool == 0) {
        current_ = 0;
        t.command = CanvasCommand::Eraser;
        return t;
    }
    // The eraser sets current_ to 0, so the first pen tap after it selects the pen again and only
    // the next one opens the chooser.
    if (current_ == tool) {
        t.openChooser = true;
        return t;
    }
    current_ = tool;
    t.command = tool == 1 ? CanvasCommand::Pen : CanvasCommand::Highlighter;
    return t;
}
