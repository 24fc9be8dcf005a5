#pragma once
// Dragging a note, to-do, event or reminder out of the list: the drag image
// following the pointer after the row's hold, the trash at the foot of the
// list, the Today tabs with their hint bubble, the days of the month
// calendar and the folders of the folder panel (reached through the main
// screen), and what each drop does. Escape cancels a drag and puts the row
// back.
//
// The list hands over what the drag needs as an environment of its parts and
// callbacks, so the list widget itself only wires the table's reports here.

#include "list/drag/DragItem.h"
#include "list/drag/DragPopup.h"
#include "list/drag/TrashStates.h"
#include "model/Data_Note.h"
#include "toolkit/dates/FunctionDates.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class ListEvents;
class QLabel;
class QWidget;

struct ListDragEnv {
    QWidget* panel = nullptr;        // the list panel (parent of the image and the bubble)
    QLabel* trash = nullptr;
    QLabel* trashOpen = nullptr;
    ListEvents* events = nullptr;    // device items: re-dating, options
    const FunctionDates* dates = nullptr;

    // The table: its frame in the panel and its content offset; lock stops it.
    // pointerInPanel maps a point of the table's content into the panel.
    std::function<QRect()> tableFrame;
    std::function<QPointF(const QPointF&)> pointerInPanel;
    std::function<double()> contentOffset;
    std::function<void(bool)> lockTable;
    // The top bar's buttons (edit, settings, sort, view, add, calendar).
    std::function<void(bool)> lockButtons;
    std::function<int()> folderIdx;
    std::function<bool()> todoMode;
    std::function<bool()> portrait;
    std::function<bool()> isEdit;
    // Marks or unmarks the dragged row.
    std::function<void(const Data_Note&, bool)> markRow;
    // Today tabs (the Today folder only): frame, hover test in bar
    // coordinates, the hovered and the current tab, clearing the hover.
    std::function<QRect()> tabBarFrame;
    std::function<bool(double, double)> tabCursor;
    std::function<int()> overedTab;
    std::function<int()> currentTab;
    std::function<void(int)> setOverTab;
    // The month calendar above the table, when open.
    std::function<bool()> calendarOpen;
    std::function<QRect()> calendarFrame;
    std::function<bool(double, double)> calendarHover;
    std::function<std::optional<double>()> calendarDropDay;
    std::function<void()> calendarDropCancel;
    std::function<void()> refreshCalendar;
    // The main screen: codes (9 paging lock, 5 deleted) and the folder panel;
    // info 3 follows every change a drop stores (a date, a status, a
    // deletion), so that every badge counting the note is counted again.
    std::function<void(int, int, double)> send;
    std::function<bool(int, int, int, double, double)> dragInfo;
    std::function<void(bool, bool)> reload;
    std::function<void()> setNoteDataChanged;
    std::function<void(const Data_Note&)> showNoteOption;
    // The later menu (menu 12) from the tab bar; its answer comes to changeTodoStatus.
    std::function<void(bool reminder)> openLaterMenu;
};

class ListDrag : public QObject {
    Q_OBJECT
public:
    explicit ListDrag(ListDragEnv env, QObject* parent = nullptr);
    ~ListDrag() override;

    // The row's report: phase 1 start, 2 move, 0 end, 3 cancel; pos in the table's content.
    void responseDragCell(int phase, const QPointF& pos, const Data_Note& note);
    // Clears every drag feedback; the list runs it on every reload.
    void cancelDrag();
    bool isDragging() const { return isDragging_; }
    const std::optional<Data_Note>& draggedNote() const { return dragedNote_; }

    // The drops, public for the later menu's answer and the tests.
    void changeNoteStatus(int code);
    void changeTodoStatus(int menu, int row);
    // The trash sheet's answer (button 0 deletes).
    void trashAnswer(int button);

    DragItem* dragItem() const { return dragItemView_; }
    DragPopup* dragPopup() const { return dragPopup_; }
    TrashStates::Machine& trashMachine() { return trash_; }
    bool dragTargetState() const { return dragTargetState_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // pointer: the row's report turned into the panel's coordinates.
    void start(const QPointF& pointer, const Data_Note& note);
    void moved(const QPointF& pointer);
    void lifted(const QPointF& pointer);
    void testTargets(const QPointF& pointer);
    QPointF pointerInPanel(const QPointF& tablePos) const;
    // A release or a buttonless move that the row never reported ends the drag.
    void endStrayDrag();
    void lockAllScroll(bool lock);
    void showDragItemView(bool show);
    void setDragView(bool full);
    void dragToTrash(int state);
    void showDragPopup(bool show, int tab);
    void refreshDrag();
    void dropOnToday();
    void dropOnDay(double day);
    void deleteDroppedNote();
    void onDeleteDroppedNote();
    QPointF inWindow(const QPointF& panelPoint) const;
    // What a status change does to the note as the writer reads it.
    enum class Rewrite { Refuse, Keep, Write };
    // Reads the note again on the writer and, in one transaction, applies
    // `change` and stores it: a change still on its way to the store (a move
    // to another folder) is kept. Then `stored` runs with the note as stored;
    // a refusal (or a refused write) alerts instead.
    void rewriteStored(int noteIdx, std::function<Rewrite(Data_Note&)> change,
                       std::function<void(const Data_Note&)> stored);

    ListDragEnv env_;
    bool isDragging_ = false;
    std::optional<Data_Note> dragedNote_;
    QPointer<DragItem> dragItemView_;
    QPointer<DragPopup> dragPopup_;
    TrashStates::Machine trash_;
    bool dragTargetState_ = false;
};
