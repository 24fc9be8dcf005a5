#include "PadStore.h"

#include "store/DBAccess.h"

Data_Note StorePadStore::memo() { return gDBAccess->getMemoWithIdx(0); }
QString StorePadStore::memoText() { return gDBAccess->getMemoTextByIdx(0); }

bool StorePadStore::saveMemo(const Data_Note& fonts, const QString& text) {
    return gDBAccess->ensureMemoRow(0, fonts) && gDBAccess->updateMemoWithIdx(0, fonts, text);
}

std::optional<int> StorePadStore::insertNote(Data_Note& note, const QString& text, const QString& summary) {
    const auto stored = gDBAccess->insertNoteWithNoteData(note, text, summary);
    if (!stored) return std::nullopt;
    return stored->idx();
}

bool StorePadStore::setDrawings(int noteIdx, const QStringList& names, const QString& attachInfo) {
    return gDBAccess->updateNoteAttachWithDrawArray(names, noteIdx, false)
           && gDBAccess->updateNoteAttachInfo(attachInfo, noteIdx, false);
}
