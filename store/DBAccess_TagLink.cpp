// A note's tags as the note service has them: the engine hands over the
// server's tag ids of a note it brought down or changed.

#include "store/DBAccess.h"

#include "store/DBStatement.h"
#include "store/StoreChange.h"

bool DBAccess::linkTagsFromServer(const QStringList& servtagids, int noteIdx, int useridx)
{
    QMutexLocker lock(&mutex_);
    if (servtagids.isEmpty()) {
        // Most notes come down without tags: with none to take away either,
        // there is nothing to count and the tag dictionaries stay as they are.
        DBStatement st(db_, QStringLiteral("SELECT tagids FROM note WHERE idx=?"));
        st.bindInt(1, noteIdx);
        if (!st.next())
            return false;
        if (st.columnText(0).isEmpty())
            return true;
    }
    // The recount takes uses away and adds them again; a half-done one would
    // leave the counts wrong, so it is all or nothing.
    StoreChange atomic(*this, "tag_link");
    if (!atomic.started())
        return false;
    std::optional<Data_Note> note = getNoteWithIdx(noteIdx);
    if (note) {
        note->setTags(tagInfoTextForServerTags(servtagids, useridx));
        updateTagsByNoteIdx(*note, note->folderidx());
    }
    resetTagDic();
    if (!atomic.commit()) {
        resetTagDic();
        return false;
    }
    return note.has_value();
}
