#pragma once
// The four pen indexes of a drawing screen and how they are stored.
// The dialog stores index + 1 (0: never set, first-run defaults); the pad
// stores the plain index (a missing key is index 0).

#include <QString>

class UserDefaults;

struct PenSettings {
    int penSizeIdx = 1, penColorIdx = 0;        // 2-point black
    int highPenSizeIdx = 0, highPenColorIdx = 7; // 4-point light green

    enum class Keys { Dialog, Pad };

    static PenSettings load(const UserDefaults& d, Keys keys);
    void store(UserDefaults& d, Keys keys) const;   // writes and flushes
};

// What a tap on a tool button does.
struct ToolTap {
    bool openChooser = false;   // the tool was already selected: show its chooser
    int command = -1;           // canvas command to send, -1: none
};

// Tool selection of a tool bar: 1 pen, 2 highlighter, 0 eraser.
class ToolSelection {
public:
    int current() const { return current_; }
    // Pen (1) and highlighter (2): a second tap opens the chooser; the eraser (0)
    // never has one.
    ToolTap tap(int tool);

private:
    int current_ = 1;
};

// Canvas commands.
namespace CanvasCommand {
constexpr int Undo = 2, Redo = 3, Pen = 4, Highlighter = 5, Eraser = 6, Clear = 7;
}
