#pragma once
// The one-line quick-entry bar above the note list: the kind button, the
// entry line with its due-date button, and the cancel button; in search mode
// a SearchView covers it. It reports to its owner (the list) through
// QuickNoteViewDelegate:
//   1 a line is saved (the text), 2 saved through the due-date button,
//   5 the kind button was tapped, 10/11/13/14/15 the search bar's reports
//   (13 with the search text), 21 the search was cleared by cancelEdit,
//   30 search mode switched on or off, 31 editing began, 32 editing ended.
//
// A line left in the field when editing ends (the keyboard taken away by a
// drag of the table, a tap elsewhere, closeKeyboard) is saved, never thrown
// away; only cancelEdit, the cancel button and Escape discard it.

#include "list/search/SearchView.h"
#include "model/Data_Folder.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class DrawnButton;
class QLineEdit;

class QuickNoteViewDelegate {
public:
    virtual ~QuickNoteViewDelegate() = default;
    virtual void Response_QuickNoteView(int code, const QString& text) = 0;
};

class QuickNoteView : public QWidget, public SearchViewDelegate {
    Q_OBJECT
public:
    QuickNoteView(const QRect& frame, std::shared_ptr<Data_Folder> folder, QWidget* parent = nullptr);

    void setDelegate(QuickNoteViewDelegate* d) { delegate_ = d; }
    void changeFolder(std::shared_ptr<Data_Folder> folder);
    // The shown folder read again: keeps the kind the user picked.
    void retarget(std::shared_ptr<Data_Folder> folder);
    void changeQuickNoteType(int kind);
    int getQuickNoteType() const { return quickNoteType_; }
    void resetQuickTodoIcon(int folderType);
    void setTodayMenuMode(int mode) { todayMenuMode_ = mode; }
    int todayMenuMode() const { return todayMenuMode_; }
    void setIsShowCalendar(bool on) { isShowCalendar_ = on; }
    void setEnable(bool enabled);
    void performQuickNote();
    void cancelEdit();
    void closeKeyboard();
    bool isEditing() const { return textFieldMode_ == 1; }
    void saveQuickNote(bool withOptions);
    // Puts back a line whose save failed, in front of a line typed meanwhile
    // (both are kept).
    void restoreText(const QString& text);

    // Search mode.
    void ShowSearch();
    void HideSearch();
    bool isSearchMode() const { return isSearchMode_; }
    void setTagStr(const QString& tag);
    SearchView* searchView() const { return searchView_; }
    void Response_SearchView(int code, const QString& text) override;

    // Fades of the due-date button and of the search bar leaving.
    static constexpr int kDueFadeMs = 250;
    static constexpr int kSearchFadeMs = 250;

    QLineEdit* textField() const { return field_; }
    DrawnButton* kindButton() const { return btnNoteType_; }
    DrawnButton* dueButton() const { return btnDate_; }
    bool dueButtonShown() const { return dueShown_; }
    QString kindImageName() const;
    bool isEnabledBar() const { return cover_ == nullptr; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report(int code, const QString& text = {});
    void editingBegan();
    void editingEnded();
    void textChanged(const QString& text);
    void returnPressed();
    void showDuedateButton(bool show);
    void setDuedateBtn();
    void layoutBar();

    QuickNoteViewDelegate* delegate_ = nullptr;
    std::shared_ptr<Data_Folder> folder_;
    QLineEdit* field_;
    DrawnButton* btnNoteType_;
    DrawnButton* btnCancel_;
    DrawnButton* btnDate_;
    QPointer<SearchView> searchView_;
    QWidget* cover_ = nullptr;
    int textFieldMode_ = 0;
    int quickNoteType_ = 0;
    bool isSearchMode_ = false;
    int todayMenuMode_ = 0;
    bool isShowCalendar_ = false;
    bool dueShown_ = false;
    bool discarding_ = false;
};
