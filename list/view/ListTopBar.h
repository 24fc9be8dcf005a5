#pragma once
// The top bar's work for the list panel: the sort, view and kind menus and
// their answers, the month calendar's opening and closing, edit mode with its
// sheets (delete selected, delete completed, move to a folder), the quick
// entry's save path, search and the tag chooser. ListView owns one and hands
// it its buttons' taps; the rules live in list/menus, list/quick and
// list/search, the store work runs on the list's worker.

#include "calendar/month/CalendarViewDelegate.h"
#include "list/menus/EditOps.h"
#include "list/quick/QuickNoteView.h"
#include "list/search/TagListView.h"
#include "platform/popover/Popover.h"
#include "toolkit/controls/PopupMenuCtrl.h"

#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class DrawnButton;
class ListFolderChooser;
class ListView;

class ListTopBar : public PopupMenuCtrlDelegate,
                   public QuickNoteViewDelegate,
                   public TagListViewDelegate,
                   public CalendarViewDelegate {
public:
    explicit ListTopBar(ListView& list);
    ~ListTopBar() override;

    // ---- Menus ----------------------------------------------------------------
    void OnSort();
    void OnView();
    void OnAddDownNote();
    void showQuickNoteTypeMenu();
    void performAddByLongBtn(int row);
    void Response_PopupMenuCtrl(int menuType, int buttonIdx) override;
    Popover* popover() const { return popover_; }
    bool popoverVisible() const;
    void dismissPopover();
    void setSortBtn(int listorder);
    void setViewBtn(int listviewmode);

    // ---- Month calendar -----------------------------------------------------------
    void OnCalendar();
    void showCalendar(bool show);
    void refreshCalendar();
    // Makes the month calendar (default: CalendarView with this as delegate).
    void setCalendarMaker(std::function<QWidget*(int folderIdx, const QRect& frame)> maker);
    void Response_CalendarView(int code) override;
    void Response_CalendarView_ShowDatePicker(int code, double date) override;
    void Response_CalendarView_SelectDate(std::optional<double> date, bool isLongTab) override;

    // ---- Edit mode ------------------------------------------------------------------
    void OnEditList();
    void editNoteList(bool on);
    void OnSelectDelete();
    void OnDeleteCompletedTask(QWidget* from);
    void OnSelectMove();
    void Response_EditFolderList(int code, int folderIdx);
    void setFolderChooser(std::shared_ptr<ListFolderChooser> chooser);
    // Called with every finished store job of the sheets (tests wait on it).
    std::function<void(const EditResult&)> onEditDone;

    // ---- Application close ---------------------------------------------------------------
    void OnClose();

    // ---- Quick entry and search ---------------------------------------------------------
    void Response_QuickNoteView(int code, const QString& text) override;
    void saveQuickNote(const QString& text, bool showOptionFirst);
    void OnSearch();
    void Response_TagListView(int code, const QString& tag) override;
    void searchByTag(const QString& tag);
    void tagListAnimation(bool show);
    void closeSearch();
    // Scrolls a newly added row to the top and flashes it (list, to-do, diary
    // and detail modes): a note by idx, or an event or reminder by identifier.
    void flashNoteCell(int noteIdx, const QString& itemId = {});
    TagListView* tagListView() const { return tagListView_; }
    // Quick events and reminders go through the list's calendar path.
    std::function<void(std::optional<double> day, const QString& title, bool showOptionFirst)> addQuickEvent;
    std::function<void(std::optional<double> day, const QString& title, bool showOptionFirst)> addQuickReminder;
    // Called after each quick save's store work (the new note's idx, -1 none).
    std::function<void(int noteIdx)> onQuickSaved;

private:
    void showPopover(QWidget* content, const QString& title, QWidget* anchor, const QRect& local);
    void showMenu(int type, int preSelected, int extra, QWidget* anchor, const QRect& local);
    void addOfKind(int kind, bool fromAddMenu);
    void askDelete(int tag, QWidget* from);
    void runDelete(int tag);
    void finishEdit(const EditResult& r, bool leaveEdit);
    void storeFolder();
    QuickNoteView* bar() const;
    int kindMask() const;
    std::optional<double> dayForQuickItem(int kind) const;

    ListView& v_;
    QPointer<Popover> popover_;
    int popoverMenu_ = -1;
    QPointer<TagListView> tagListView_;
    std::shared_ptr<ListFolderChooser> chooser_;
    std::function<QWidget*(int, const QRect&)> calendarMaker_;
};
