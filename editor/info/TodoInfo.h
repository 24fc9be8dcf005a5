#pragma once
// The info panel above the text of a to-do, an anniversary or a diary entry.
// It draws the note's typed information (TodoInfoTexts), keeps the done box
// of a to-do, and on a tap asks the editor (code 4), which answers with
// showSetting(): the panel then opens the kind's options in an in-window
// popover, redraws on every change they report and tells the editor:
//   0 done box toggled, 1 options ended with Done, 2 content or height
//   changed, 3 typed options removed, 4 the panel was tapped.
// The panel edits the note it was given in place and never saves.

#include "calendar/options/AnniSetting.h"
#include "platform/popover/Popover.h"
#include "calendar/options/DiarySettingLogic.h"
#include "calendar/options/TodoSettingLogic.h"
#include "editor/info/TodoInfoTexts.h"
#include "editor/screen/EditorCompanions.h"

#include <QPointer>
#include <QWidget>

class DrawnButton;

class TodoInfoDelegate {
public:
    virtual ~TodoInfoDelegate() = default;
    virtual void Response_TempleteInfo(int code) = 0;
};

class TodoInfo : public QWidget,
                 public InfoPanel,
                 public TodoSettingDelegate,
                 public AnniSettingDelegate,
                 public DiarySettingDelegate {
    Q_OBJECT
public:
    // note: the editor's note, edited in place; must outlive the panel (or the next resetUI).
    TodoInfo(Data_Note& note, TodoInfoDelegate* delegate, QWidget* parent = nullptr);
    ~TodoInfo() override;

    QWidget* widget() override { return this; }
    int getHeight() const override;
    // Takes the editor's note (edited in place) and redraws.
    void resetUI(Data_Note& note);
    // A read-only note is shown from a copy of its own.
    void resetUI(const Data_Note& note) override;

    bool isEditMode() const { return isEditMode_; }
    void setIsEditMode(bool on) { isEditMode_ = on; }
    void setDelegate(TodoInfoDelegate* delegate) { delegate_ = delegate; }
    Popover* popoverController() const { return popover_; }
    NavScreen* settingScreen() const;
    const Data_Note& note() const { return *note_; }

    // The editor's answer to code 4.
    void showSetting(double offset);
    bool optionsShown() const override;
    void setChangeGate(std::function<bool()> mayChange) override { mayChange_ = std::move(mayChange); }
    void OnSetting();
    void OnCheck();
    void updateDuedate();
    void updateRepeat();
    void updateAlarm();
    void updateStatus();
    void updateDiary(int part);

    const TodoTexts& todoTexts() const { return todo_; }
    const AnniTexts& anniTexts() const { return anni_; }
    const DiaryTexts& diaryTexts() const { return diary_; }
    DrawnButton* checkButton() const { return btnCheck_; }
    // The rectangle the options popover points at (window coordinates) and its arrow.
    QRect popoverAnchor(bool portrait = true) const;
    // Both, for the orientation the window has now.
    Popover::Anchor popoverPlace() const;

    void Response_TodoSetting(int code) override;
    void Response_AnniSetting(int code) override;
    void Response_DiarySetting(int code) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void report(int code);
    void changeTodoInfoForSetting();
    void leaveEditMode();
    void dismissPopover();
    void refreshTexts();
    void paintTodo(QPainter& p);
    void paintAnniversary(QPainter& p);
    void paintDiary(QPainter& p);

    Data_Note* note_;
    Data_Note ownCopy_;
    TodoInfoDelegate* delegate_;
    QPointer<Popover> popover_;
    bool isEditMode_ = false;
    TodoTexts todo_;
    AnniTexts anni_;
    DiaryTexts diary_;
    DrawnButton* btnCheck_ = nullptr;
    std::function<bool()> mayChange_;
};
