#pragma once
// Which notes were written since a moment, without reading them: every
// insert, update or delete of a row of the note table through one
// connection moves that note's stamp. A reader that takes a note's stamp
// under the store's lock, together with the note, can later tell whether
// the row may differ from what it read by comparing stamps: equal stamps
// mean no write reached that row through this connection since.
//
// A write rolled back still moves the stamp (the answer is "may differ").
// Another connection's writes are not seen; the app writes notes through
// the store's one connection only. Reopening the connection starts a new
// epoch, so no stamp of an older connection ever equals a newer one.

#include <QtGlobal>

#include <mutex>
#include <unordered_map>

struct sqlite3;

class NoteWriteStamps {
public:
    struct Stamp {
        quint64 epoch = 0;   // 0: no connection watched
        quint64 write = 0;   // 0: not written since the epoch began
        bool operator==(const Stamp&) const = default;
    };

    NoteWriteStamps() = default;
    ~NoteWriteStamps();
    NoteWriteStamps(const NoteWriteStamps&) = delete;
    NoteWriteStamps& operator=(const NoteWriteStamps&) = delete;

    // Watches db's note table from now on (a new epoch); null stops.
    // Called with the connection's lock held, before and after its life.
    void watch(sqlite3* db);
    // The note's stamp now. Any thread; never waits for the store's lock.
    Stamp of(int noteIdx) const;

private:
    static void onWrite(void* self, int op, const char* database, const char* table, qint64 rowid);

    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    quint64 epoch_ = 0;
    quint64 writes_ = 0;
    std::unordered_map<qint64, quint64> lastWrite_;
};
