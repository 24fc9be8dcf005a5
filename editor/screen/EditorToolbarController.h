#pragma once
// The editor's tool bar and menus: folder, date, priority, the settings menu,
// paper and font, the kind of a note, the add menu, the kind button of a new
// note and the info panel's answers. The rules are ToolbarRules; this class
// opens the popovers and applies the answers to the shown note.

#include "editor/content/NoteEditSession.h"
#include "editor/screen/EditingState.h"
#include "editor/screen/EditorCompanions.h"
#include "editor/toolbar/ToolbarRules.h"
#include "platform/popover/Popover.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class DrawnButton;
class QColor;
class QWidget;
class SingleViewBody;
class UIButtonWithLongTap;
class UIRoundedButton;

class EditorToolbarController : public QObject {
    Q_OBJECT
public:
    // What the tool bar asks of the rest of the panel.
    class Panel {
    public:
        virtual ~Panel() = default;
        virtual void doneEdit(bool end, std::function<void()> then = {}) = 0;
        virtual void newNote(int folderIdx, bool addFromNote, std::optional<double> createDate, bool beginEdit,
                             int kind) = 0;
        virtual void deleteNote() = 0;
        virtual int post(int code, int info) = 0;
        virtual void applyLook() = 0;
        virtual void resizeScrollView() = 0;
        virtual void refreshFolderAndDate() = 0;
        virtual void showTemplete() = 0;
        virtual void showKeyboard() = 0;
        virtual void editTitle() = 0;
        // A menu's answer, routed as the attach menu's (TextEditor::Response_PopupMenuCtrl).
        virtual void popupMenuAnswered(int menuType, int row) = 0;
        // The tag row's colours and its height in the layout (0 when hidden).
        virtual void tintTagRow(const QColor& text, const QColor& icons) = 0;
        virtual int tagRowHeight() const = 0;
        // The date a new note was started for.
        virtual std::optional<double> initDate() const = 0;
        // The edit lock's gate: true (the lock message shown) on a locked note.
        virtual bool refuseWhenLocked() = 0;
    };

    // The tool bar's buttons and the state it shares; all outlive the controller.
    struct Parts {
        QWidget& view;       // the editor: parent of alerts, anchor window of popovers
        QWidget& notePage;   // parent of the kind button
        EditorCompanions& companions;
        SingleViewBody& body;
        NoteEditSession& session;
        const EditingState& state;
        const std::unique_ptr<InfoPanel>& infoPanel;
        QPointer<Popover>& popover;
        bool& popoverVisible;
        DrawnButton* folderButton;
        DrawnButton* dateButton;
        DrawnButton* priorityButton;
        DrawnButton* back;
        UIButtonWithLongTap* add;
        DrawnButton* prev;
        DrawnButton* next;
        DrawnButton* share;
        DrawnButton* attach;
        DrawnButton* settings;
        DrawnButton* lock;
    };

    EditorToolbarController(Parts parts, Panel& panel);

    DrawnButton* kindButton() const;
    int selectedTypeIdx() const { return selectedTypeIdx_; }
    ToolbarRules::KindButtonFade& kindFade() { return kindFade_; }

    void applyToolbarLook();
    void OnFolder();
    void OnDate();
    void OnPriority();
    void OnSetting();
    void OnChangeTheme(int mode);
    void OnAddLongTap();
    void OnChangeTypeForNewNote();
    void OnEditSetting();
    void Response_NoteSettingMenuCtrl(int code);
    void Response_ChangeTheme(int bgIdx, int fontIdx, int fontSize, int closeType);
    void Response_ChangeDateTime(std::optional<double> date);
    void Response_EditFolderList(int code, int folderIdx);
    void Response_TempleteInfo(int code);
    void kindMenuAnswer(int menuType, int row);
    void changeTemplete(int kind);
    void fadeKindButton(bool in);
    // The body scrolled, or a key or touch passed through it: the kind button fades.
    void bodyScrolled();
    void bodyTouched();
    bool popoverShowing() const;

private:
    void openKindMenu(int menuType, QWidget* anchor, Popover::Arrow arrow);
    Popover* present(QWidget* content, const QString& title, QSize size, QWidget* anchor, Popover::Arrow arrow);
    bool refuseWhenLocked();
    void startNewNoteOfKind(int kind);
    const std::optional<Data_Note>& memoData() const { return session_.memoData(); }

    Panel& panel_;
    QWidget& view_;
    EditorCompanions* companions_;
    SingleViewBody* body_;
    NoteEditSession& session_;
    const EditingState& state_;
    const std::unique_ptr<InfoPanel>& infoPanel_;
    QPointer<Popover>& popover_;
    bool& popoverVisible_;
    DrawnButton* folderButton_;
    DrawnButton* dateButton_;
    DrawnButton* priorityButton_;
    DrawnButton* back_;
    UIButtonWithLongTap* add_;
    DrawnButton* prev_;
    DrawnButton* next_;
    DrawnButton* share_;
    DrawnButton* attach_;
    DrawnButton* settings_;
    DrawnButton* lock_;

    UIRoundedButton* kindButton_ = nullptr;
    ToolbarRules::KindButtonFade kindFade_;
    int selectedTypeIdx_ = 0;
    enum class PopoverKind { None, Menu, Theme, Other };
    PopoverKind popoverKind_ = PopoverKind::None;
};
