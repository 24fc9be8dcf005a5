/*
 * Keeps two in-memory folder lists, calendars and reminder lists, and changes their shown flags
 * ahead of the store. Switches and the all-button edit the rows and go through write(), which
 * counts the request; settled() counts the answer, reloads the lists and tells the listener. A
 * follow-up parked by whenWritten() runs when that count is back at zero.
 */
#include "calendar/reminders/MirrorFolderList.h"

#include <QObject>

#include <utility>

namespace Reminders {

MirrorFolderListState::MirrorFolderListState(MirrorFolderSource* source, bool withReminderLists)
    : source_(source), context_(std::make_unique<QObject>()), withReminders_(withReminderLists)
{
    reload();
}

MirrorFolderListState::~MirrorFolderListState() = default;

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
    // Tags come from switchTag(): 100 + row for calendars, 2100 + row for reminder lists, so 103
    // is calendar row 3 and 2103 is reminder row 3.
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

void MirrorFolderListState::setShowFolder(int idx, bool show) { write({idx}, show); }

bool MirrorFolderListState::allButtonTapped()
{
    // Decided once before the loop, because flipping rows would change the answer. With one of
    // three folders hidden, show is true and just that one is written.
    const bool show = isBtnStateAllShow();
    QList<int> idxs;
    for (QList<MirrorFolder>* list : {&calendars_, &reminders_}) {
        for (MirrorFolder& f : *list) {
            if (f.shown() != show) {
                idxs << f.idx;
                f.filter = show ? 1 : 0;   // shown at once; the store follows
            }
        }
    }
    if (idxs.isEmpty())
        return false;
    write(idxs, show);
    return true;
}

void MirrorFolderListState::write(const QList<int>& idxs, bool show)
{
    if (!source_)
        return;
    // Counted before the call, since a source may answer inside setShown() and settled() would
    // then count down first.
    ++writesPending_;
    source_->setShown(context_.get(), idxs, show, [this](bool ok) { settled(ok); });
}

void MirrorFolderListState::settled(bool ok)
{
    --writesPending_;
    if (!ok)
        afterWrites_ = nullptr;
    // Read again once nothing is on its way: earlier answers would show a
    // later change undone for a moment.
    if (!ok || writesPending_ == 0) {
        reload();
        if (listener_.rowsChanged)
            listener_.rowsChanged();
    }
    if (!ok && listener_.writeFailed)
        listener_.writeFailed(QStringLiteral("store_write_failed"));
    // The slot is emptied before the call, so the callback may park another follow-up.
    if (writesPending_ == 0 && afterWrites_)
        std::exchange(afterWrites_, nullptr)();
}

void MirrorFolderListState::whenWritten(std::function<void()> then)
{
    if (writesPending_ == 0) {
        then();
        return;
    }
    afterWrites_ = std::move(then);
}

} // namespace Reminders
