#pragma once
// The note list panel at the right of the main screen: the folder's items in
// the note table with their sections, the header of the folder's kind, the
// bottom bar, the Today tabs and the quick-entry bar. The main screen creates
// one, reaches it through the operations below and hears from it through
// ListHost. Loads run off the UI thread (NoteListLoader); every change of the
// shown list goes through one load and its completion.

#include "list/model/LoadScroll.h"
#include "list/model/NoteListLoader.h"
#include "list/rows/CheckDebounce.h"
#include "list/sections/ListSections.h"
#include "list/view/TodoMenuView.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ActivityIndicator;
class ListDrag;
class ListEvents;
class ListEventsBackend;
class ListViewEventsHost;
class ListCalendarAnswers;
class DrawnButton;
class DrawnRowPainter;
class ListHost;
class ListRowPainter;
class ListTopBar;
class NoteTable;
class QLabel;
class QuickEntry;
class UIButtonWithLongTap;

class ListView : public QWidget, public TodoMenuViewDelegate {
    Q_OBJECT
public:
    // mainScroll: the main screen's paging view (kept, never owned).
    ListView(const QRect& frame, QWidget* mainScroll, ListHost* host, QWidget* parent = nullptr);
    ~ListView() override;

    // The loading indicator's fade, and its backdrop's alpha when shown.
    static constexpr int kIndiFadeMs = 250;
    static constexpr double kIndiBackdropAlpha = 0.4;
    // The indicator (null before the list is built); shown while a load runs.
    QWidget* loadingIndicator() const;
    QWidget* loadingBackdrop() const;
    bool loadingIndicatorShown() const { return indiShown_; }

    // ---- From the main screen ---------------------------------------------------
    void changeFolder(int idx);
    std::shared_ptr<Data_Folder> currentFolder() const { return folderData_; }
    int folderIdx() const { return folderIdx_; }
    void onReloadList(bool needScroll, bool recountToday);
    // After the list stored a change to a note of folderIdx (its date, its
    // done mark, its folder, or the note deleted): every badge that counts
    // it is counted again, through the main screen the folder panel's (that
    // folder's tile, every tile for 0, none for -1; Today; All notes) and
    // this list's Today tabs. The list's own reload stays the caller's.
    void recountBadges(int noteIdx, int folderIdx);
    void onReloadFolderInfo(bool reread);
    void resetTheme();
    void rotateScreen(bool portrait);
    void closeKeyboard();
    void onAddNote();
    void selectNoteWithIdx(int idx);
    // The note after / before idx in the rows shown; -1 when none, and while
    // a newer load is on its way (the rows shown may still hold a note that
    // is gone or lack one just stored): listShown() follows it. kNotListed
    // when the rows do not hold idx.
    static constexpr int kNotListed = -2;
    int getNextNoteIdx(int idx) const;
    int getPrevNoteIdx(int idx) const;
    void resetSelectNote();
    void reloadData();
    // Answers (later, on the UI thread) whether the folder shown is still in the store.
    void checkCurrentLoadedFolderIsValid(std::function<void(bool)> answer);
    void resetTodayInfo();
    void resetAllNoteCount();
    // The status bar's tap: today's row to the top in the to-do and diary
    // modes when there is one, else the top of the list (animated).
    void scrollToTopOrToday();

    // Keyboard notices, in panel coordinates.
    void keyboardWillShow(int keyboardTop, int durationMs);
    void keyboardWillHide();
    void keyboardDidHide();

    // ---- From the rows, dialogs and neighbours -----------------------------------
    void responseClickNote(int idx);
    void showNoteOption(int idx);
    // The folder settings dialog's answer: 0 closed, 1 deleted, 2 saved (info: folder idx).
    void folderSettingAnswer(int code, int info);
    void todoMenuResponse(int code, int tab) override;

    // Edit mode and drag suppress reloads; search and tag narrow the load.
    void setEditMode(bool on);
    bool isEdit() const { return isEdit_; }
    void setIgnoreRefreshReloadList(bool on) { ignoreRefreshReloadlist_ = on; }
    void setSearchText(const QString& text) { searchText_ = text; }
    void setSelectedTag(const QString& tag) { selectedTag_ = tag; }
    // The month calendar (its own screen) placed between header and table; null closes it.
    void setMonthCalendar(QWidget* calendar);
    bool isCalendarOpen() const { return calendarView_ != nullptr; }
    void setSelectedCalendarDate(std::optional<double> day) { selectedCalendarDate_ = day; }
    std::optional<double> selectedCalendarDate() const { return selectedCalendarDate_; }
    void setLatestAddedNoteID(int idx) { latestAddedNoteID_ = idx; }
    void setQuickEntry(std::unique_ptr<QuickEntry> bar);
    // Replaces the drawn rows (tests, benches); null restores them.
    void setRowPainter(std::shared_ptr<ListRowPainter> painter);

    // ---- The note table's reports ------------------------------------------------
    // A row's check button changed the item: stores it and asks for the delayed reload.
    void responseClickNoteCheckBox(const Data_Note& item);
    // Edit mode: an item's selection flipped; keeps the counters of the buttons.
    void responseSelectMultipleNote(int idx, bool selected);
    // The delayed reload after check-box taps (2.0 s, moved while taps go on).
    void refreshList();
    int selectNoteCount() const { return selectNoteCount_; }
    int checkReloadCount() const { return checkReloads_; }
    bool checkReloadPending() const { return checkTimer_.isActive(); }
    QWidget* selectDeleteButton() const;
    QWidget* selectMoveButton() const;

    // ---- State (the table and tests read it) ---------------------------------------
    const QList<Data_Note>& noteArray() const { return noteArray_; }
    const ListSections& sections() const { return sections_; }
    SectionMode sectionMode() const { return mode_; }
    int completedCount() const { return sections_.completedCount; }
    bool allowsContentModifications() const { return allowsContentModifications_; }
    std::optional<IndexPath> selectedIndexPath() const { return selectedIndexPath_; }
    int selectedIndexSub() const { return selectedIndexSub_; }
    bool isVertical() const { return isVertical_; }
    bool isLoading() const;
    int completionCount() const { return completions_; }
    NoteTable* table() const { return table_; }
    TodoMenuView* todoMenu() const { return todoMenuView_; }
    QuickEntry* quickEntry() const { return quickNoteView_.get(); }
    NoteListLoader* loader() const { return loader_; }
    QLabel* titleLabel() const { return labelTitle_; }
    QLabel* allNoteCountLabel() const { return labelAllNoteCount_; }
    QLabel* noCategoryCountLabel() const { return labelNoCategoryCount_; }
    QWidget* viewButton() const;
    // The bottom bar's button that turns edit mode on and off.
    QWidget* editButton() const;
    // The folder-settings button of the bottom bar (popovers point at it).
    QWidget* settingButton() const;
    // The bottom bar's + and calendar buttons, and the header title's button
    // that opens the folder settings too (null in the all-notes and no-folder lists).
    QWidget* addButton() const;
    QWidget* calendarButton() const;
    QWidget* titleButton() const;
    // The top bar's menus, edit mode, quick entry and search.
    ListTopBar* topBar() const { return topBar_.get(); }

    // Dragging items and the device's events and reminders (ListViewDrag.cpp).
    ListDrag* drag() const { return drag_; }
    ListEvents* events() const { return events_; }
    QLabel* trashImage() const { return imgTrash_; }
    // The text shown in place of the rows after a failed read; empty when the
    // list shows what was read.
    QString readError() const;
    // The word shown over an empty list when a search or tag found nothing;
    // empty otherwise.
    QString noResultText() const;
    QLabel* openTrashImage() const { return imgTrashOpen_; }
    // Where the month calendar and its month picker answer.
    ListCalendarAnswers* calendarAnswers() const { return calendarAnswers_.get(); }

signals:
    // A load completed and its list is shown.
    void listShown();

private:
    friend class ListTopBar;
    friend class ListViewEventsHost;
    void setUpDragAndEvents();
    void build();
    void registerNotifications();
    void resetFolderAndInitList(int idx);
    void changeViewMode();
    void loadListArray();
    void completeRequestNoteList(const ListResult& r);
    void setResetNoteListBackground();
    // The load's scroll, then the flash of an item just added. With the first
    // rows' top rows (the whole list replacing them) a row the user moved to stays.
    void scrollToShow(std::optional<LoadScroll::TopRow> firstRowsPlaced = std::nullopt,
                      std::optional<LoadScroll::TopRow> firstRowsNow = std::nullopt);
    // LoadScroll's input as the list stands, and its place applied to the table.
    LoadScroll::Input scrollInput(bool needScroll) const;
    void scrollTo(LoadScroll::Place place);
    // The item at the top of the table and how far its row's top sits below
    // the viewport's top (the content offset in the tile modes); nullopt for
    // an empty list.
    std::optional<LoadScroll::TopRow> topAnchor();
    // Puts the item back that far below the viewport's top; false when the
    // list no longer holds it.
    bool restoreTopAnchor(const LoadScroll::TopRow& anchor);
    void showReadError(const QString& text);
    void showNoResult(bool show);
    void showIndi(bool show);
    void initTodayTop(int idx);
    // The stored folder's title in the header, cut to its place.
    void showFolderTitle();
    // The to-do footer that deletes the completed to-dos, made on first use.
    QWidget* completeDeleteFooter();
    void changeFolderTheme();
    void setAllNoteButton(bool allNotes);
    void onAllNoteOn(bool allNotes);
    void layoutHeader();
    void rowTapped(const IndexPath& path, const QRect& rowRect);
    void tileTapped(const Data_Note& item, const QRectF& anchor);
    // A rect of the table's content in the list's coordinates.
    QRect tableRectInList(const QRect& content) const;
    void checkTimerExceeded();
    void updateRowContext();
    void loadRowExtras();
    void resetSelectButtons();
    void reposQuicknote();
    void runOnStore(std::function<void()> fn);
    int viewMode() const;
    bool isTodayFolder() const { return folderIdx_ == -2; }

    ListHost* host_;
    QPointer<QWidget> mainView_;
    NoteListLoader* loader_ = nullptr;

    // Header, body and bottom bar.
    QLabel* shadow_ = nullptr;
    QLabel* bgTop_ = nullptr;
    QWidget* bgListMiddle_ = nullptr;
    QLabel* bgListTop_ = nullptr;
    QLabel* imgTrash_ = nullptr;
    QLabel* imgTrashOpen_ = nullptr;
    NoteTable* table_ = nullptr;
    UIButtonWithLongTap* addBtn_ = nullptr;
    DrawnButton* btnSetting_ = nullptr;
    DrawnButton* btnCalendar_ = nullptr;
    DrawnButton* btnView_ = nullptr;
    DrawnButton* btnSort_ = nullptr;
    DrawnButton* btnEdit_ = nullptr;
    DrawnButton* selectDeleteBtn_ = nullptr;
    DrawnButton* selectMoveBtn_ = nullptr;
    DrawnButton* selectCancelBtn_ = nullptr;
    DrawnButton* deleteCompletedBtn_ = nullptr;
    QWidget* completeDeleteView_ = nullptr;
    QLabel* readError_ = nullptr;   // over the table after a failed read
    QLabel* noResult_ = nullptr;    // over the table when a search found nothing
    QLabel* progressBg_ = nullptr;
    ActivityIndicator* progressInd_ = nullptr;
    bool indiShown_ = false;
    QWidget* line15_ = nullptr;
    QLabel* labelTitle_ = nullptr;
    QLabel* labelSubtitle_ = nullptr;
    QLabel* labelTodayTitle_ = nullptr;
    QLabel* labelTodayDate_ = nullptr;
    DrawnButton* btnAllNote_ = nullptr;
    DrawnButton* btnNoCategory_ = nullptr;
    QLabel* labelAllNoteCount_ = nullptr;
    QLabel* labelNoCategoryCount_ = nullptr;
    DrawnButton* btnTop_ = nullptr;
    QWidget* emptyTodayBlock_ = nullptr;
    QWidget* noAccessBlock_ = nullptr;
    QLabel* noAccessLabel_ = nullptr;
    TodoMenuView* todoMenuView_ = nullptr;
    std::unique_ptr<QuickEntry> quickNoteView_;
    QPointer<QWidget> calendarView_;
    QWidget* calendarLine_ = nullptr;

    // The folder and its list.
    int folderIdx_ = 0;
    bool hasFolder_ = false;
    std::shared_ptr<Data_Folder> folderData_;
    QList<Data_Note> noteArray_;
    ListSections sections_;
    SectionMode mode_ = SectionMode::None;
    bool allowsContentModifications_ = true;

    bool needScroll_ = false;
    bool isEdit_ = false;
    bool ignoreRefreshReloadlist_ = false;
    QString searchText_;
    QString selectedTag_;
    std::optional<double> selectedCalendarDate_;
    int latestAddedNoteID_ = -1;
    std::optional<IndexPath> selectedIndexPath_;
    int selectedIndexSub_ = -1;
    bool isVertical_ = true;
    int keyboardCY_ = 0;
    int aniDurationMs_ = 250;
    bool needReposQuicknote_ = false;
    int completions_ = 0;
    // The folder whose whole list was shown last (a switch away from it
    // streams the first rows), and the generation whose first rows are shown.
    std::optional<int> shownFolderIdx_;
    quint64 partialGeneration_ = 0;
    // The load whose whole list is shown.
    quint64 shownGeneration_ = 0;
    // The top row the first rows' own scroll gave them: another one when the
    // whole list comes means the user moved them.
    std::optional<LoadScroll::TopRow> partialTop_;

    // The drawn rows and the check-box reload.
    std::shared_ptr<DrawnRowPainter> drawnRows_;
    int selectNoteCount_ = 0;
    CheckDebounce::Schedule checkSchedule_;
    QTimer checkTimer_;
    QElapsedTimer monotonic_;
    int checkReloads_ = 0;
    quint64 extrasGeneration_ = 0;
    std::unique_ptr<ListTopBar> topBar_;

    // Drag and drop, events and reminders (shared_ptr: their types stay private to ListViewDrag.cpp).
    ListDrag* drag_ = nullptr;
    ListEvents* events_ = nullptr;
    std::shared_ptr<ListEventsBackend> eventsBackend_;
    std::shared_ptr<ListViewEventsHost> eventsHost_;
    std::shared_ptr<ListCalendarAnswers> calendarAnswers_;
};
