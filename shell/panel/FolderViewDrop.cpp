// The folder panel's side of a note dragged out of the list.
#include "shell/panel/FolderView.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/PanelDropRules.h"
#include "shell/panel/TilePager.h"
#include "store/DBAccess.h"
#include "store/StoreWriter.h"

#include <QLabel>

namespace {

// One drop target at a time, whichever panel reports.
PanelDrop::Machine& dropMachine()
{
    static PanelDrop::Machine m;
    return m;
}

} // namespace

bool FolderView::setDrag(int noteIdx, int folderIdx, int info, float x, float y)
{
    QList<PanelDrop::Tile> tiles;
    const QList<FolderItem*>& items = folderItems();
    tiles.reserve(items.size());
    for (FolderItem* item : items)
        tiles.append({item->folderData().idx(), QRectF(item->geometry())});
    const double offset = scrollView_ ? scrollView_->contentOffset() : 0.0;
    // The list reports the pointer in the window, less the shift every
    // report gets here; the tiles are tested in the page area's coordinates.
    const QPointF inWindow = PanelDrop::shifted(x, y);
    const QPointF p = scrollView_ ? scrollView_->mapFrom(window(), inWindow) : inWindow;
    const PanelDrop::Step s = dropMachine().reportAt(info, p, folderIdx, tiles, offset);

    if (s.unhighlightTile >= 0)
        if (FolderItem* item = itemForFolder(s.unhighlightTile))
            item->setDrag(0);
    if (s.highlightTile >= 0)
        if (FolderItem* item = itemForFolder(s.highlightTile))
            item->setDrag(1);
    if (s.showBar)
        ViewAnimation::setAlpha(allNoteDragBg_, 1);
    if (s.hideBar)
        ViewAnimation::setAlpha(allNoteDragBg_, 0);
    if (s.animateTile >= 0)
        if (FolderItem* item = itemForFolder(s.animateTile))
            item->setDrag(2);
    if (s.moveToFolder >= 0)
        dropNoteIdx(noteIdx, s.moveToFolder);
    if (s.animateBar)
        dropAni();
    return s.answer;
}

void FolderView::dropAni()
{
    ViewAnimation::animateAlpha(allNoteDragBg_, 0, 400, {}, QEasingCurve::OutQuad);
}

void FolderView::dropNoteIdx(int noteIdx, int destFolder)
{
    if (noteIdx < 0) {
        // Calendar events, reminders and holidays live outside the folders.
        AlertQuestion q;
        q.message = LocalizedString(QStringLiteral("37_25"));
        q.buttons = {LocalizedString(QStringLiteral("31_05"))};
        q.cancelIndex = 0;
        showAlert(this, q);
        return;
    }
    // The move is the store writer's: the note is read and written there, in
    // one transaction, and the panel follows once it is stored.
    enum class Moved { No, Yes, Refused };
    struct Outcome {
        Moved moved = Moved::No;
        int oldFolder = -1;
    };
    const double now = Clock::now();
    StoreWriter::shared().submit<Outcome>(
        this,
        [noteIdx, destFolder, now](DBAccess& db) {
            Outcome o;
            const bool ok = StoreWriter::inTransaction(db, [&] {
                std::optional<Data_Note> note = db.getNoteWithIdx(noteIdx);
                if (!note || note->folderidx() == destFolder)
                    return false;   // gone, or already there: nothing to write
                o.oldFolder = note->folderidx();
                note->setRegdate(now);
                note->setFolderidx(destFolder);
                o.moved = Moved::Refused;
                return db.updateNoteWithNoteData(*note, false);
            });
            if (ok)
                o.moved = Moved::Yes;
            return o;
        },
        [this, destFolder](Outcome o) {   // only while this panel lives
            if (o.moved == Moved::No)
                return;
            if (o.moved == Moved::Refused) {
                // The note stays where it was, and the user hears so.
                AlertQuestion q;
                q.message = LocalizedString(QStringLiteral("panel.moveFailed"));
                q.buttons = {LocalizedString(QStringLiteral("31_05"))};
                q.cancelIndex = 0;
                showAlert(this, q);
                return;
            }
            loadFolderList();
            send(11, destFolder);
            resetFolderItem(o.oldFolder, destFolder);
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT"));
        });
}

void FolderView::resetFolderItem(int folderIdx, int destFolder)
{
    if (folderIdx >= 1)
        updateFolderInfo(folderIdx);
    if (destFolder >= 1)
        updateFolderInfo(destFolder);
}

void FolderView::resetFolderInfoForDragNote(int folderIdx)
{
    // The list reloads itself after its change; here only the counts.
    if (folderIdx == 0) {
        refreshAllFoldeInfo();   // notes of several folders
        return;
    }
    loadFolderList();
    resetFolderItem(folderIdx, -1);
}
