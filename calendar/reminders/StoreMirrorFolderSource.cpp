/*
 * Reads the folders of one type for the mirror list and stores whether they are shown. Loading
 * asks the global database directly, while a change is handed to StoreWriter and its outcome comes
 * back in a completion callback. After a success the callback announces the changed folder list
 * before it answers the caller.
 */
#include "calendar/reminders/MirrorFolderList.h"

#include "platform/core/NotificationCenter.h"
#include "store/DBAccess.h"
#include "store/FolderListChange.h"
#include "store/StoreWriter.h"

#include <QCoreApplication>
#include <QPointer>

namespace Reminders {

namespace {

class StoreMirrorFolderSource : public MirrorFolderSource {
public:
    QList<MirrorFolder> loadMirrorFolders(int type) override
    {
        QList<MirrorFolder> out;
        for (const DBAccess::FolderRef& f : gDBAccess->loadFolderListForCalManagement(type)) {
            if (!f)
                continue;
            MirrorFolder m;
            m.idx = f->idx();
            m.title = f->title();
            // An invalid QColor would give "#000000" as its name, so a folder without a colour
            // gets a null string instead.
            m.color = f->calColor().isValid() ? f->calColor().name() : QString();
            m.filter = f->filter();
            out << m;
        }
        return out;
    }

    void setShown(QObject* context, const QList<int>& idxs, bool shown, std::function<void(bool ok)> done) override
    {
        // Becomes null once context is destroyed. The application is passed to submit in its
        // place, because the completion has work to do even then.
        QPointer<QObject> alive(context);
        StoreWriter::shared().submit<bool>(
            QCoreApplication::instance(),
            [idxs, shown](DBAccess& db) {
                // The first failure ends the loop with false: for 4, 7, 9 with 7 missing, 9 is not
                // tried.
                return StoreWriter::inTransaction(db, [&] {
                    for (int idx : idxs) {
                        DBAccess::FolderRef f = db.getFolderWithIdx(idx);
                        if (!f || f->idx() != idx)
                            return false;
                        f->setFilter(shown ? 1 : 0);
                        // Only showing moves folders, one by one in the order of idxs; hiding
                        // leaves their places alone.
                        if (!db.updateFolderWithFolderData(*f) || (shown && !db.moveFolderToEnd(idx)))
                            return false;
                    }
                    return true;
                });
            },
            [alive, done = std::move(done)](bool ok) {
                if (ok)
                    FolderListChange::post();   // the panel shows or hides their tiles
                if (alive) {
                    if (done)
                        done(ok);
                } else if (ok) {
                    // The list went meanwhile (its popover closed): the main
                    // screen reads the folders as stored.
                    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_RELOAD_EVENT"));
                }
            });
    }
};

} // namespace

std::unique_ptr<MirrorFolderSource> makeStoreMirrorFolderSource()
{
    return std::make_unique<StoreMirrorFolderSource>();
}

} // namespace Reminders
