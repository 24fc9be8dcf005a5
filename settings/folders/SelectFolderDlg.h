#pragma once
// SelectFolderDlg: the plain folder chooser. A one-choice list of the store's
// cached folder list (gDBAccess->getFolderList(), not reloaded here): row 0
// the all-notes root standing for "no folder", then the folders in order.
// Separators and calendar / reminder-list mirrors show but cannot be chosen.
//
// Use: push it on a NavController (it has no Done; the bar's back item pops
// it) after setDelegate(). When it leaves the screen (popped, or its popover
// closed) and the ticked folder differs from the one it opened with, the
// delegate gets that folder's idx once (0 for the root). Nothing is sent
// when the choice ends where it started, or after `context` is gone.

#include "platform/popover/NavScreen.h"

#include <QPointer>

#include <functional>

class Data_Folder;
class DecoratedTable;

class SelectFolderDlg : public NavScreen {
    Q_OBJECT
public:
    // selIdx: the folder index ticked at opening.
    explicit SelectFolderDlg(int selIdx, QWidget* parent = nullptr);
    ~SelectFolderDlg() override;

    // Response_SelectFolder(folder idx), delivered only while context lives.
    void setDelegate(QObject* context, std::function<void(int folderIdx)> onChosen);

    int selIdx() const { return selIdx_; }
    int preSelIdx() const { return preSelIdx_; }
    DecoratedTable* table() const { return table_; }
    // Taps row r (what a touch does); unselectable rows are ignored.
    void selectRow(int row);
    // Leaving: reports a changed choice once.
    void leave();

    // How a folder at a list position shows.
    struct RowLook {
        QString title;
        QString kindKey;        // "103_03" / "108_01" for mirrors, else empty
        bool selectable = true;
        bool dimmed = false;    // mirrors at alpha 0.5
        bool separator = false;
        bool root = false;
    };
    static RowLook lookOf(const Data_Folder& folder, int position);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();

    int selIdx_;
    int preSelIdx_;
    bool left_ = false;
    QPointer<QObject> context_;
    std::function<void(int)> onChosen_;
    DecoratedTable* table_;
};
