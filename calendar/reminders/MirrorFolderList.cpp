#include "calendar/reminders/MirrorFolderList.h"

namespace Reminders {

MirrorFolderListState::MirrorFolderListState(MirrorFolderSource* source, bool withReminderLists)
    : source_(source), withReminders_(withReminderLists)
{
    reload();
}

void MirrorFolderListState::reload()
{
    calendars_ = source_ ? source_->loadMirrorFolders(-3) : QList<MirrorFolder>{};
    reminders_ = source_ && withReminders_ ? source_->loadMirrorFolders(-4) : QList<MirrorFolder>{};
}

bool MirrorFolderListState::isBtnStateAllShow() const
{
    for (const MirrorFolder& f : calendars_)
        if (!f.shown())
            return true;
    for (const MirrorFolder& f : reminders_)
        if (!f.shown())
            return true;
    return false;
}

bool MirrorFolderListState::switchChanged(int tag, bool on)
{
    if (tag >= 100 && tag < 2100 && tag - 100 < calendars_.size()) {
        setShowFolder(calendars_[tag - 100].idx, on);
        calendars_[tag - 100].filter = on ? 1 : 0;
        return true;
    }
    if (tag >= 2100 && tag - 2100 < reminders_.size()) {
        setShowFolder(reminders_[tag - 2100].idx, on);
        reminders_[tag - 2100].filter = on ? 1 : 0;
        return true;
    }
    return false;
}

void MirrorFolderListState::setShowFolder(int idx, bool show)
{
    if (source_)
        source_->setShown(idx, show);
}

bool MirrorFolderListState::allButtonTapped()
{
    const bool show = isBtnStateAllShow();
    bool changed = false;
    for (const QList<MirrorFolder>* list : {&calendars_, &reminders_}) {
        for (const MirrorFolder& f : *list) {
            if (f.shown() != show) {
                setShowFolder(f.idx, show);
                changed = true;
            }
        }
    }
    if (changed)
        reload();
    return changed;
}

} // namespace Reminders
