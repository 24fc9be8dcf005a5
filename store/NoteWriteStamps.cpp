#include "store/NoteWriteStamps.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace {
// Epochs unique in the process: stamps from two stores never meet either.
std::atomic<quint64> gEpochs{0};
} // namespace

NoteWriteStamps::~NoteWriteStamps()
{
    watch(nullptr);
}

void NoteWriteStamps::watch(sqlite3* db)
{
    if (db_ && db_ != db)
        sqlite3_update_hook(db_, nullptr, nullptr);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        db_ = db;
        epoch_ = db ? ++gEpochs : 0;
        writes_ = 0;
        lastWrite_.clear();
    }
    // Outside our lock: the hook runs under the connection's mutex and takes
    // ours, so taking them the other way round here could deadlock.
    if (db)
        sqlite3_update_hook(db, &NoteWriteStamps::onWrite, this);
}

NoteWriteStamps::Stamp NoteWriteStamps::of(int noteIdx) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    Stamp s;
    s.epoch = epoch_;
    const auto it = lastWrite_.find(noteIdx);
    if (it != lastWrite_.end())
        s.write = it->second;
    return s;
}

void NoteWriteStamps::onWrite(void* self, int, const char* database, const char* table, qint64 rowid)
{
    // The note table's rowid is its idx. Temporary tables of the same name
    // are not the notes.
    if (!table || std::strcmp(table, "note") != 0 || !database || std::strcmp(database, "main") != 0)
        return;
    auto* stamps = static_cast<NoteWriteStamps*>(self);
    std::lock_guard<std::mutex> lock(stamps->mutex_);
    stamps->lastWrite_[rowid] = ++stamps->writes_;
}
