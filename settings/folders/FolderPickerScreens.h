#pragma once
// The look pickers' screens, pushed by the basic settings page: thin tables
// (and a wheel, and a grid) over the states of FolderPickerStates.h, which
// outlive the screens. Cancel and Done (Save in the font picker) pop the
// screen; the screen below reads the state when it is shown again.

#include "platform/popover/NavScreen.h"
#include "settings/folders/FolderPickerStates.h"

#include <QList>

#include <functional>

class DecoratedTable;
class QAbstractButton;
class QLabel;
class QScrollArea;
class WheelPicker;

namespace FolderPickers {

// A picker made of one table filling the screen.
class TableScreen : public NavScreen {
    Q_OBJECT
public:
    explicit TableScreen(QWidget* parent = nullptr);
    DecoratedTable* table() const { return table_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void popSelf();
    // Cancel runs `cancel` and goes back, Done goes back; a tapped row runs `tapped`.
    void setPickerBar(std::function<void()> cancel, std::function<void(int row)> tapped);
    DecoratedTable* table_;
};

class DefaultNoteType : public TableScreen {
    Q_OBJECT
public:
    explicit DefaultNoteType(NoteTypeState& state, QWidget* parent = nullptr);
    void rebuild();

private:
    NoteTypeState& state_;
};

class DefaultNoteTheme : public TableScreen {
    Q_OBJECT
public:
    explicit DefaultNoteTheme(ThemeState& state, QWidget* parent = nullptr);
    void rebuild();
    // Opens the background list / font picker (the rows' taps).
    void openBackground();
    void openFont();

private:
    ThemeState& state_;
};

class NoteTheme_BG : public TableScreen {
    Q_OBJECT
public:
    explicit NoteTheme_BG(BackgroundState& state, QWidget* parent = nullptr);
    void rebuild();

private:
    BackgroundState& state_;
};

class SelectFont : public NavScreen {
    Q_OBJECT
public:
    explicit SelectFont(FontState& state, QWidget* parent = nullptr);
    WheelPicker* wheel() const { return wheel_; }
    QLabel* sample() const { return sample_; }
    QLabel* credit() const { return credit_; }
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    FontState& state_;
    QLabel* title_;
    QLabel* sample_;
    QLabel* credit_;
    WheelPicker* wheel_;
};

class SelectFolderIcon : public NavScreen {
    Q_OBJECT
public:
    explicit SelectFolderIcon(IconState& state, QWidget* parent = nullptr);
    QAbstractButton* button(int index) const { return buttons_[index]; }
    QScrollArea* scrollArea() const { return scroll_; }
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    IconState& state_;
    QScrollArea* scroll_;
    QList<QAbstractButton*> buttons_;
};

class Color_List : public TableScreen {
    Q_OBJECT
public:
    explicit Color_List(ColorState& state, QWidget* parent = nullptr);
    void rebuild();

private:
    ColorState& state_;
};

} // namespace FolderPickers
