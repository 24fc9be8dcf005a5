#pragma once
// The editor's attachment actions: photos, camera, paste, drawings, maps, the
// picture menu, the delete question, the viewer and checkboxes. The files are
// AttachmentFiles' and the ledger of files to remove is AttachmentLedger's;
// this class runs the actions on the shown note's body.

#include "editor/body/AttachmentLedger.h"
#include "editor/content/NoteEditSession.h"
#include "editor/popovers/PopupMenu.h"
#include "editor/screen/EditingState.h"
#include "platform/popover/Popover.h"

#include <QObject>
#include <QPointer>

class DrawnButton;
class EditorCompanions;
class EditorHost;
class KeyBar;
class QImage;
class QRectF;
class QWidget;
class SingleViewBody;

class EditorAttachmentController : public QObject {
    Q_OBJECT
public:
    // What the attachment actions ask of the rest of the panel.
    class Panel {
    public:
        virtual ~Panel() = default;
        // Ends editing and saves (not reporting to the host).
        virtual void saveWithoutEnding() = 0;
        virtual void showIndi(bool on) = 0;
        // A menu's answer, routed as TextEditor::Response_PopupMenuCtrl.
        virtual void popupMenuAnswered(int menuType, int row) = 0;
        // The edit lock's gate: true (the lock message shown) on a locked note.
        virtual bool refuseWhenLocked() = 0;
        virtual bool noteLocked() const = 0;
    };

    // The panel's parts the actions use; all outlive the controller.
    struct Parts {
        QWidget& view;   // the editor: parent of alerts and the picture menu
        EditorHost* host;
        EditorCompanions& companions;
        SingleViewBody& body;
        NoteEditSession& session;
        const EditingState& state;
        KeyBar* keyBar;
        DrawnButton* attach;
        QPointer<Popover>& popover;
        bool& popoverVisible;
        bool& isShowActionSheet;
        const int& initType;   // the kind a new note was started as (6: a photo note)
    };

    EditorAttachmentController(Parts parts, Panel& panel);
    ~EditorAttachmentController() override;

    PopupMenu* pictureMenu() const { return pictureMenu_; }
    int willDeleteObject() const { return willDeleteObject_; }

    // The body's content was replaced (a note shown): the ledger starts over.
    void bodyReplaced(const NoteContent::Body& body);
    // A save was stored: only now may files taken out of the note go.
    void settle(const NoteContent::Body& keep);
    // The shown note was deleted: its pictures are no longer held.
    void noteGone();

    void OnAttach();
    void OnAttachFromKeyboard();
    // The attach menu's rows (menus 2 and 7); other menus are not its own.
    void attachMenuAnswer(int menuType, int row);
    void OnAttachPhoto();
    void OnTakePhoto();
    void didFinishPickingImage(const QImage& image, bool fromCamera);
    // The photo file it was stored as; empty when it was not (told).
    QString savePasteImage(const QImage& image);
    void addAttachImage(const QString& fileName);
    void addAttachDraw(const QString& fileName);
    void reloadDrawAttach(int n);
    void OnAttachDraw();
    void OnShowDraw(int index);
    void drawOnMap(int index);
    void OnAttachMap();
    void Response_MapDlg(bool saved, const QString& mapInfo);
    void OnShowImage(int index);
    void Response_PopupMenu(int code);
    void answerDeleteAttach(int index);
    void answerDeleteMapAttach();
    void deleteObject(int index);
    void saveImage(int index);
    void addAttachTodo();

private:
    // The store keeps the files of the pictures the ledger knows while they
    // are shown (a sync's rewrite of the note leaves them for the next save).
    void holdShownPictures(const QStringList& names);
    void setCusorPosForInsertedAttach();
    void insertAttach(int pos, int kind, const QString& value);
    void addAttachFile(int kind, const QString& fileName, int htmlBit, bool& modifiedFlag);
    void openAttachMenu(QWidget* anchor);
    void showPictureMenu(int index, int kind, const QRectF& line);
    void openPicture(int index, int kind);
    const std::optional<Data_Note>& memoData() const { return session_.memoData(); }

    Panel& panel_;
    QWidget& view_;
    EditorHost* host_;
    EditorCompanions* companions_;
    SingleViewBody* body_;
    NoteEditSession& session_;
    const EditingState& state_;
    KeyBar* keyBar_;
    DrawnButton* attach_;
    QPointer<Popover>& popover_;
    bool& popoverVisible_;
    bool& isShowActionSheet_;
    const int& initType_;

    QPointer<PopupMenu> pictureMenu_;
    AttachmentLedger ledger_;
    int willDeleteObject_ = -1;
    int latestCursorLocation_ = 0;
    bool needShowKeyboardAfterInsertAttach_ = false;
    bool canTakePhoto_ = false;
};
