#include "calendar/reminders/MirrorFolderList.h"

#include "store/DBAccess.h"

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
            m.color = f->calColor().isValid() ? f->calColor().name() : QString();
            m.filter = f->filter();
            out << m;
        }
        return out;
    }

    bool setShown(int idx, bool shown) override
    {
        DBAccess::FolderRef f = gDBAccess->getFolderWithIdx(idx);
        if (!f)
            return false;
        f->setFilter(shown ? 1 : 0);
        if (shown)
            f->setOrderidx(gDBAccess->getMaxFolderOrderIdx());   // already one past the largest
        return gDBAccess->updateFolderWithFolderData(*f);
    }
};

} // namespace

std::unique_ptr<MirrorFolderSource> makeStoreMirrorFolderSource()
{
    return std::make_unique<StoreMirrorFolderSource>();
}

} // namespace Reminders
