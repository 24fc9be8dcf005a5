#pragma once
// The grouped cell of the reminder editor: which pressed background a row of
// a grouped section takes, and its accessory picture.

namespace Reminders {

struct ReminderViewCell {
    enum BgType { Single = 0, Top = 1, Middle = 2, Bottom = 3 };
    enum Accessory { None = 0, More = 1, Check = 3 };

    int bgType = Single;
    bool isLastInSection = false;
    int accessory = None;

    // row 0 of a one-row section single, row 0 of a longer one top, the last
    // row bottom, any other middle.
    void setCellWithRow(int row, int sectionRows)
    {
        isLastInSection = false;
        if (row == 0 && sectionRows <= 1) {
            bgType = Single;
        } else if (row == 0) {
            bgType = Top;
        } else if (row == sectionRows - 1) {
            bgType = Bottom;
            isLastInSection = true;
        } else {
            bgType = Middle;
        }
    }
    // 1 more, 3 check; anything else removes the accessory.
    void setAccessoryType(int type) { accessory = (type == More || type == Check) ? type : None; }
};

} // namespace Reminders
