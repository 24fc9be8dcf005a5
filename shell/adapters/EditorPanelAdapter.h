#pragma once
// The editor (TextEditor) as the main screen's NoteEditor. Calls from the main
// screen go to the editor; the editor's EditorHost codes go to the main
// screen's delegate as Response_TextEditor with the same numbers (6 and 7
// answer the neighbour's idx), and its drawing dialog and photo viewer
// requests go there too. The keyboard model's notices reach the editor
// through here, and the map dialog is its companion (MapCompanions).

#include "editor/screen/EditorCompanions.h"
#include "editor/screen/EditorHost.h"
#include "shell/main/MainChildren.h"

#include <QPointer>

#include <memory>

class TextEditor;

class EditorPanelAdapter : public NoteEditor, public EditorHost {
public:
    // companions: null uses MapCompanions (the map dialog in a popover).
    explicit EditorPanelAdapter(std::unique_ptr<EditorCompanions> companions = {});
    ~EditorPanelAdapter() override;

    TextEditor* editor() const;

    // ---- NoteEditor
    QWidget* view() override;
    void setDelegate(MainViewDelegate* delegate) override { delegate_ = delegate; }
    void loadNote(int noteIdx, int folderIdx, bool showOptionFirst, bool fromRecent) override;
    void newNote(int folderIdx, const Data_Note* fromNote, double createDate, bool beginEdit, int type) override;
    QString savePasteImage(const QImage& image) override;
    quint64 shownNote() const override;
    bool showsPhoto(const QString& photo) const override;
    void newNoteForPicture(int folderIdx, std::function<void(bool started)> done) override;
    bool noteLocked() const override;
    bool isAsking() const override;
    void OnClose() override;
    void closeAfterSave(std::function<void(bool saved)> done) override;
    bool getEditingState() const override;
    bool holdsRefusedText() const override;
    int noteIdx() const override;
    int noteFolderIdx() const override;
    bool holdsNote() const override;
    void listShown() override;
    void rotateScreen(bool isVertical) override;
    void rotateScreenAfter() override;
    void addAttachDraw(const QString& fileName) override;
    void reloadDrawAttach(int index) override;

    // ---- EditorHost
    int responseTextEditor(int code, int info) override;
    void noteAnswered(quint64 note) override;
    void showHandWriting(int type, const QString& path, int index, bool overlay) override;
    void showPhotoViewer(const QStringList& photoNames, int index) override;

private:
    void observeKeyboard();

    std::unique_ptr<EditorCompanions> companions_;
    QPointer<TextEditor> editor_;
    MainViewDelegate* delegate_ = nullptr;
};
