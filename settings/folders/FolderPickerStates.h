#pragma once
// The rules of the folder look pickers, without widgets: the default note
// type, the theme (with its background list and font picker), the icon grid
// and the colour list. Each keeps its value and the value of its current
// opening; Cancel goes back to the opening's value, Done keeps the value.
// The pickers never write to a folder: the basic settings page folds their
// values in when it evaluates (FolderBasicModel).

#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

namespace FolderPickers {

// ---- Default note type ------------------------------------------------------

struct NoteTypeRow {
    QString labelKey;      // or a composed label (see label())
    QString image;
    int type = 0;
    QString label() const;
};

class NoteTypeState {
public:
    // type: the folder's type; today: the Today list (to-do, anniversary,
    // diary, event, reminder) instead of the normal one.
    NoteTypeState(int type, bool today);

    static QList<NoteTypeRow> rows(bool today);
    // The row marked for a type: 0 -> 1, 1 -> 2, 2 -> 5, 3 -> 3, 4 -> 4,
    // 7 -> 6, anything else -> 0; in the Today list two less, at least 0.
    static int markedRowFor(int type, bool today);

    bool isToday() const { return today_; }
    int typeidx() const { return typeidx_; }
    int type() const { return type_; }
    int oldType() const { return oldType_; }
    void select(int row);
    void cancel();
    bool isModified() const { return modified_; }
    void setIsModified(bool m) { modified_ = m; }

private:
    bool today_;
    int oldType_;
    int type_;
    int typeidx_;
    int oldTypeidx_;
    bool modified_ = false;
};

// ---- Background list ----------------------------------------------------------

class BackgroundState {
public:
    static constexpr int kRows = 19;   // row 0 plain, rows 1..18 the backgrounds 0..17

    // Opened with a row (the theme passes bgidx + 1); below 0 counts as 0.
    explicit BackgroundState(int idx);
    // A later opening of the same list: the current row becomes the Cancel value.
    void reopen();

    int idx() const { return idx_; }
    int oldIdx() const { return oldIdx_; }
    // True once a row was chosen and kept (Done); a row is the user's choice
    // even when it equals the row the list opened on.
    bool picked() const { return picked_; }
    void select(int row);
    void cancel();

    // The theme's background for a row: row 0 plain (-2), else row - 1.
    static int bgidxForRow(int row) { return row <= 0 ? -2 : row - 1; }

private:
    int idx_;
    int oldIdx_;
    bool picked_ = false;
    bool oldPicked_ = false;
};

// ---- Font picker --------------------------------------------------------------

class FontState {
public:
    static constexpr int kFontCount = 139;
    static constexpr int kMinSize = 10;
    static constexpr int kMaxSize = 48;

    // An index outside 0..138 becomes 0, a size outside 10..48 becomes 10.
    FontState(int fontidx, int fontsize);
    // Every opening: the clamped values become the values and the Cancel values.
    void resetFontIdx(int fontidx, int fontsize);

    int fontidx() const { return fontidx_; }
    int fontsize() const { return fontsize_; }
    int preFontIdx() const { return preFontIdx_; }
    int preFontSize() const { return preFontSize_; }
    // The wheel: component 0 the font row, component 1 the size row (size - 10).
    void selectRows(int fontRow, int sizeRow);
    void cancel();
    // The credit line of the Korean fonts shows for indexes 13 to 15.
    bool creditVisible() const { return showsCredit(fontidx_); }
    static bool showsCredit(int fontidx) { return fontidx >= 13 && fontidx <= 15; }
    static int clampIdx(int idx) { return idx >= 0 && idx < kFontCount ? idx : 0; }
    static int clampSize(int size) { return size >= kMinSize && size <= kMaxSize ? size : kMinSize; }

private:
    int fontidx_;
    int fontsize_;
    int preFontIdx_;
    int preFontSize_;
};

// ---- Theme screen ---------------------------------------------------------------

class ThemeState {
public:
    ThemeState(int themetype, int bgidx, int fontidx, int fontsize);

    int type() const { return type_; }
    int bgidx() const { return bgidx_; }
    int fontidx() const { return fontidx_; }
    int fontsize() const { return fontsize_; }

    // 2 sections when the theme type is 1 (own background and font), else 1.
    int sectionCount() const { return type_ == 1 ? 2 : 1; }
    void selectType(int row);

    // Opening the background list / font picker: made at the first opening and
    // kept from then on; the font picker is reset to the current values.
    BackgroundState& openBackground();
    FontState& openFont();
    BackgroundState* background() const { return bg_.get(); }
    FontState* font() const { return font_.get(); }
    // Back on screen after a list closed: takes the kept lists' values. The
    // background list changes the background only when a row was picked in it,
    // so a random background (-1) survives a visit without a pick.
    void comeBack();

    void cancel();
    bool isModified() const { return modified_; }
    void setIsModified(bool m) { modified_ = m; }

private:
    int type_, bgidx_, fontidx_, fontsize_;
    int oldType_, oldBgidx_, oldFontidx_, oldFontsize_;
    std::unique_ptr<BackgroundState> bg_;
    std::unique_ptr<FontState> font_;
    bool modified_ = false;
};

// ---- Icon grid ----------------------------------------------------------------------

class IconState {
public:
    static constexpr int kIcons = 90;   // 0 none, 1..89
    explicit IconState(int iconIdx);
    int iconIdx() const { return iconIdx_; }
    int oldIconIdx() const { return oldIconIdx_; }
    void select(int index);
    void cancel();
    bool isModified() const { return modified_; }
    void setIsModified(bool m) { modified_ = m; }
    // Button i: 79 x 79 on an 80-point pitch, four to a row.
    static QRect buttonFrame(int index);

private:
    int iconIdx_;
    int oldIconIdx_;
    bool modified_ = false;
};

// ---- Colour list ----------------------------------------------------------------------

class ColorState {
public:
    static constexpr int kColors = 26;
    explicit ColorState(int colorIdx);
    // A later opening of the kept list: the current colour (the last Done)
    // becomes the Cancel value.
    void reopen();
    int colorIdx() const { return colorIdx_; }
    int oldColorIdx() const { return oldColorIdx_; }
    int markedRow() const { return colorIdx_ - 1; }
    void select(int row);
    void cancel();
    bool isModified() const { return modified_; }
    void setIsModified(bool m) { modified_ = m; }

private:
    int colorIdx_;
    int oldColorIdx_;
    bool modified_ = false;
    bool oldModified_ = false;
};

} // namespace FolderPickers
