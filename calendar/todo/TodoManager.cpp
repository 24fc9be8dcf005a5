/*
 * Takes the repeating notes the store selects and, one by one, turns a plan into stored rows.
 * rollNote plans a note twice at most: first from the selected row without a lock, then again
 * inside the store change if the row has changed meanwhile. applyPlan does the writing in that
 * change, calling addAttach for the files, and reports failure by its return value alone. Undoing
 * is rollNote's task: rows go with the rollback, copied files by the list of created paths.
 */
#include "calendar/todo/TodoManager.h"

#include "calendar/todo/OccurrenceCopy.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "store/DBAccess.h"
#include "store/StoreChange.h"
#include "store/SyncBits.h"

#include <exception>

TodoManager::TodoManager(DBAccess& store, const FunctionDates& dates)
    : store_(store), dates_(dates), copier_(&AttachmentCopy::copyFile)
{
}

void TodoManager::setFileCopier(AttachmentCopy::FileCopier copier)
{
    // An empty copier selects the real one, so addAttach has a function to pass on whatever the
    // caller gave.
    copier_ = copier ? std::move(copier) : AttachmentCopy::FileCopier(&AttachmentCopy::copyFile);
}

Data_Note TodoManager::copyNoteFromNoteForRepeat(const Data_Note& source)
{
    return OccurrenceCopy::copyNoteFromNoteForRepeat(source);
}

TodoManager::Report TodoManager::checkRepeatTodo()
{
    Report report;
    // The hints are shared by all copies of one run through addAttach; those of an earlier run are
    // dropped here.
    nameHints_.clear();
    const QList<Data_Note> due = store_.getNoteOfRepeatOpt();
    for (const Data_Note& note : due) {
        int copies = 0;
        int newest = -1;
        // The clock is read again for each note, so in a run that crosses midnight the later notes
        // are planned against the new day.
        switch (rollNote(note, Clock::now(), &copies, &newest)) {
        case Outcome::Unchanged: break;
        case Outcome::Cleared: ++report.repeatsCleared; break;
        case Outcome::Rolled:
            ++report.notesRolled;
            report.copiesStored += copies;
            NotificationCenter::defaultCenter().postNotification(kHandedOverNotice, QVariantList{note.idx(), newest});
            break;
        case Outcome::Failed: ++report.notesFailed; break;
        }
    }
    // Notes that were only cleared do not ask for a sync; a stored copy does.
    if (report.copiesStored > 0)
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT"));
    return report;
}

TodoManager::Outcome TodoManager::rollNote(const Data_Note& selected, double now, int* copies, int* newest)
{
    // Most notes the store returns are not due yet: decided without a lock.
    RepeatPlan::Plan plan = RepeatPlan::plan(selected, now, dates_);
    if (plan.action == RepeatPlan::Action::Leave)
        return Outcome::Unchanged;

    // Declared outside the try so that the catch block can still reach the paths of files made
    // before an exception.
    QStringList created;
    try {
        StoreChange change(store_, "repeat_roll_forward");
        if (!change.started())
            return Outcome::Failed;
        // The row as it is now, under the lock: another thread may have
        // changed it since the selection.
        std::optional<Data_Note> source = store_.getNoteWithIdx(selected.idx());
        if (!source)
            return Outcome::Unchanged;
        // With equal inputs the first plan still holds and the stepping is not repeated. The note
        // written is the freshly read one in both cases.
        if (!RepeatPlan::samePlanInputs(*source, selected)) {
            plan = RepeatPlan::plan(*source, now, dates_);
            if (plan.action == RepeatPlan::Action::Leave)
                return Outcome::Unchanged;
        }
        int made = 0;
        // A failed applyPlan skips the commit. The files lie outside the store, so the rollback
        // does not remove them and they are deleted by path.
        if (!applyPlan(*source, plan, &made, newest, &created) || !change.commit()) {
            change.rollback();
            AttachmentCopy::removeFiles(created);
            return Outcome::Failed;
        }
        *copies = made;
        return plan.action == RepeatPlan::Action::Roll ? Outcome::Rolled : Outcome::Cleared;
    } catch (...) {
        // The change has been rolled back by its destructor.
        AttachmentCopy::removeFiles(created);
        return Outcome::Failed;
    }
}

bool TodoManager::applyPlan(Data_Note& source, const RepeatPlan::Plan& plan, int* copies, int* newestIdx,
                            QStringList* created)
{
    if (plan.action == RepeatPlan::Action::ClearRepeatMode) {
        // Only the mode: the rest of the rule and the alarm stay.
        source.setRepeatmode(0);
        return store_.updateNoteWithNoteData(source, false);
    }

    // users and sourceRows run in parallel: index u means the same account in both, with an empty
    // entry where the source has no row for it.
    const QList<Data_SyncUser> users = store_.getUsers();
    QList<std::optional<Data_SyncNote>> sourceRows;
    for (const Data_SyncUser& user : users)
        sourceRows << store_.getNoteFromSyncDBByLocalNoteIdx(source.idx(), user);
    const QString text = store_.getNoteTextByIdx(source.idx());
    const AttachmentCopy::Columns attachments{store_.getNoteAttachImage(source.idx()),
                                              store_.getNoteAttachDraw(source.idx()),
                                              store_.getNoteAttachMap(source.idx()),
                                              store_.getNoteAttachInfo(source.idx())};

    std::optional<Data_Note> newest;
    // Occurrences come oldest first, so the last one stored ends up in newest. A weekly note due
    // on the 1st, with now on the 17th, gets copies on the 8th, 15th and 22nd, and the one on the
    // 22nd takes the rule.
    for (double t : plan.occurrences) {
        Data_Note copy = OccurrenceCopy::occurrence(source, t);
        std::optional<Data_Note> stored = store_.insertNoteWithNoteDataForSync(copy, text, text);
        if (!stored || stored->idx() <= 0)
            return false;
        for (int u = 0; u < users.size(); ++u) {
            Data_SyncNote row = OccurrenceCopy::syncRowForCopy(*stored, users[u], sourceRows[u]);
            if (!store_.insertSyncNote(row, users[u].syncsite()))
                return false;
        }
        if (!addAttach(stored->idx(), attachments, created))
            return false;
        newest = std::move(stored);
        ++*copies;
    }
    // Without a copy to take the rule, going on would clear it from the source and end the repeat.
    if (!newest)
        return false;

    // The newest copy carries the rule and the alarm on.
    OccurrenceCopy::handOverRule(source, *newest);
    if (!store_.updateNoteWithNoteData(*newest, false))
        return false;
    *newestIdx = newest->idx();
    for (int u = 0; u < users.size(); ++u) {
        std::optional<Data_SyncNote> row = sourceRows[u];
        if (!row)
            continue;
        row->addBeLUpdated(SyncBits::Changed);
        if (!store_.updateSyncNote(*row, users[u].syncsite()))
            return false;
    }
    // This must come after handOverRule, which reads the rule from source; cleared earlier, the
    // copy would receive zeros.
    OccurrenceCopy::clearRuleAndAlarm(source);
    return store_.updateNoteWithNoteData(source, false);
}

bool TodoManager::addAttach(int copyIdx, const AttachmentCopy::Columns& source, QStringList* created)
{
    // Columns that come back empty are not written, so a note without attachments costs no update
    // here.
    const AttachmentCopy::Result r = AttachmentCopy::copy(source, Clock::now(), copier_, created, &nameHints_);
    if (!r.images.isEmpty() && !store_.updateNoteAttachWithImageArray(r.images, copyIdx, false))
        return false;
    if (!r.draws.isEmpty() && !store_.updateNoteAttachWithDrawArray(r.draws, copyIdx, false))
        return false;
    if (!r.map.isEmpty() && !store_.updateNoteAttachWithMapInfo(r.map, copyIdx, false))
        return false;
    if (!r.attachinfo.isEmpty() && !store_.updateNoteAttachInfo(r.attachinfo, copyIdx, false))
        return false;
    return true;
}
