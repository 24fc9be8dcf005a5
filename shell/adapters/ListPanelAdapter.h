#pragma once
// The note list (ListView) as the main screen's NoteListPanel. Calls from the
// main screen go to the list; the list's ListHost reports go to the main
// screen's delegate as Response_ListView with the same codes. The keyboard
// notices reach the list from the keyboard model through here.

#include "list/view/ListHost.h"
#include "shell/main/MainChildren.h"

#include <QPointer>

class ListView;
class Popover;

class ListPanelAdapter : public NoteListPanel, public ListHost {
public:
    ListPanelAdapter();
    ~ListPanelAdapter() override;

    ListView* list() const;

    // ---- NoteListPanel
    QWidget* view() override;
    void setDelegate(MainViewDelegate* delegate) override { delegate_ = delegate; }
    void changeFolder(int folderIdx) override;
    bool hasCurrentFolder() const override { return hasFolder_; }
    int currentFolderIdx() const override;
    bool isCurrentFolderLocked() const override;
    void OnReloadList(bool needScroll, bool needRefreshNoteCount) override;
    void OnReloadFolderInfo(bool reload) override;
    void refreshCalendar() override;
    void reloadCalendar() override;
    void resetTheme() override;
    void closeKeyboard() override;
    void showCalendar(bool show) override;
    void OnAddNote() override;
    void performAddByLongBtn(int type) override;
    void OnSearch() override;
    void cancelQuicknote() override;
    void enableQuickNote(bool on) override;
    void selectNoteWithIdx(int noteIdx) override;
    int getPrevNoteIdxWithNoteIdx(int noteIdx) override;
    int getNextNoteIdxWithNoteIdx(int noteIdx) override;
    void resetSelectNote() override;
    void deselect(bool animated) override;
    void addEventFromNote() override;
    void addReminderFromNote() override;
    void showEvent(const QString& identifier, std::optional<double> occurrenceStart, const QRect& rect) override;
    void showReminder(const QString& identifier, const QRect& rect) override;
    void setScrollsToTop(bool on) override { scrollsToTop_ = on; }
    void statusBarTapped() override;
    void rotateScreen(bool isVertical) override;
    void OnClose() override;
    void checkCurrentLoadedFolderIsValid(std::function<void(bool)> answer) override;

    // ---- ListHost
    void listResponse(int code, int info, double info2, double info3) override;
    void setCurrentFolderIdx(int idx) override { currentFolderVar_ = idx; }
    void setNoteDataChanged(bool changed) override;
    int noFolderNoteCount() const override;
    void showKindMenu() override;
    // The settings of the folder shown, in a popover at the settings button;
    // nothing while the list's popover is up.
    void openFolderSettings(int folderIdx) override;
    bool dragInfo(int noteIdx, int folderIdx, int info, double x, double y) override;
    // Device events and reminders go to the list's own handling of them.
    void openEvent(const Data_Note& item, const QRect& anchor) override;
    void openReminder(const Data_Note& item, const QRect& anchor) override;
    void addEvent(std::optional<double> day) override;
    void addReminder(std::optional<double> day) override;
    void refuseCalendarChange() override;

    // The folder the list last stored as current (the add menu reads it).
    int currentFolderVariable() const { return currentFolderVar_; }
    // The folder settings popover while it is up (tests drive it).
    Popover* settingsPopover() const;

private:
    void observeKeyboard();

    bool scrollsToTop_ = true;
    QPointer<ListView> list_;
    QPointer<Popover> settingsPopover_;
    MainViewDelegate* delegate_ = nullptr;
    bool hasFolder_ = false;
    int currentFolderVar_ = 0;
};
