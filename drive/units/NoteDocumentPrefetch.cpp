#include "drive/units/NoteDocumentPrefetch.h"

#include "drive/units/NoteDocumentSource.h"

#include "model/EditingNote.h"
#include "platform/core/Background.h"
#include "platform/core/DataHome.h"
#include "toolkit/text/ZipArchive.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace {

// Drawings (0x100) and a map (0x10): their build rewrites those files.
constexpr int kMarkedFiles = 0x100 | 0x10;

// What tells one version of a file from another without reading it.
struct FileStamp {
    QString path;
    bool exists = false;
    qint64 size = 0;
    qint64 inode = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& path)
{
    FileStamp s;
    s.path = path;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.size = qint64(st.st_size);
    s.inode = qint64(st.st_ino);
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

// Every photo file the package may hold, named as the writer names them.
QList<FileStamp> photoStamps(const DocxNoteSource& source)
{
    QList<FileStamp> stamps;
    if (source.image.isEmpty())
        return stamps;
    const QString folder = DataHome::quiloFolder() + QStringLiteral("/image/");
    for (const QString& name : source.image.split(QLatin1Char('|'))) {
        const QString plain = safePackageEntryName(name);
        if (!plain.isEmpty() && !plain.contains(QLatin1Char('/')))
            stamps.append(stampOf(folder + plain));
    }
    return stamps;
}

bool sameSource(const DocxNoteSource& a, const DocxNoteSource& b)
{
    return a.info == b.info && a.text == b.text && a.attachinfo == b.attachinfo && a.image == b.image
        && a.draw == b.draw && a.map == b.map;
}

struct Package {
    DocxNoteSource source;
    // The row's write stamp taken with the read; none from another reader.
    std::optional<NoteWriteStamps::Stamp> stamp;
    QList<FileStamp> files;
    QByteArray document;
};

} // namespace

struct NoteDocumentPrefetch::State {
    explicit State(const DriveStore& store) : store(store) {}

    DriveStore store;
    NoteDocumentPrefetch::Builder build;
    NoteDocumentPrefetch::Reader read;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<int> queue;            // to build, in order
    int building = -1;                // the note in hand, or -1
    std::map<int, Package> ready;
    bool stopping = false;
    // A run of builds is on (or queued on) the background executor: it
    // builds until the list is empty, and is never two at a time.
    bool draining = false;
    bool inRun = false;               // that run has begun and not yet returned
    NoteDocumentPrefetch::Counts counts;

    std::optional<DocxNoteSource> readNote(int noteIdx, std::optional<NoteWriteStamps::Stamp>* stamp);
    bool waitUnlessBuilding(std::unique_lock<std::mutex>& lock, int noteIdx);
    std::optional<Package> prepare(int noteIdx);
    void run();
    void drained();
};

// The store's note, every column read under one hold of the store's lock so
// that they belong together. The lock is only tried: a thread that stops
// this worker may hold it, and must not wait for a worker waiting for it.
std::optional<DocxNoteSource> NoteDocumentPrefetch::State::readNote(int noteIdx,
                                                                   std::optional<NoteWriteStamps::Stamp>* stamp)
{
    std::unique_lock<StoreLock> storeLock = store.lock(std::defer_lock);
    // The sender commits a row about every millisecond and holds the lock
    // for a fraction of that: a short retry keeps the worker ahead of it.
    while (!storeLock.try_lock()) {
        std::unique_lock<std::mutex> lock(mutex);
        if (changed.wait_for(lock, std::chrono::microseconds(100), [this] { return stopping; }))
            return std::nullopt;
    }
    // Taken under the same hold as the read: no write comes in between.
    *stamp = store.noteWriteStamp(noteIdx);
    const std::optional<Data_Note> note = store.getNoteWithIdx(noteIdx);
    if (!note)
        return std::nullopt;
    return noteDocumentSource(store, *note);
}

std::optional<Package> NoteDocumentPrefetch::State::prepare(int noteIdx)
{
    if (noteIdx == editingNoteIdx.load())
        return std::nullopt;
    Package p;
    std::optional<DocxNoteSource> source = read ? read(noteIdx) : readNote(noteIdx, &p.stamp);
    if (!source || source->info.idx() != noteIdx || (source->info.html() & kMarkedFiles))
        return std::nullopt;
    p.files = photoStamps(*source);
    p.document = build ? build(*source) : FunctionText().makeDocxDataByNote(*source);
    // A photo replaced while it was being packed: the package may hold either.
    if (p.document.isEmpty() || photoStamps(*source) != p.files)
        return std::nullopt;
    p.source = std::move(*source);
    return p;
}

void NoteDocumentPrefetch::State::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    inRun = true;
    while (!stopping && !queue.empty()) {
        const int noteIdx = queue.front();
        queue.pop_front();
        building = noteIdx;
        lock.unlock();
        std::optional<Package> package = prepare(noteIdx);
        lock.lock();
        building = -1;
        if (!package)
            ++counts.failed;
        else if (!stopping) {
            ++counts.built;
            ready[noteIdx] = std::move(*package);
        }
        changed.notify_all();
    }
    inRun = false;
    changed.notify_all();
}

void NoteDocumentPrefetch::State::drained()
{
    std::lock_guard<std::mutex> lock(mutex);
    draining = false;
    changed.notify_all();
}

NoteDocumentPrefetch::NoteDocumentPrefetch(const DriveStore& store, Builder build, Reader read)
    : state_(std::make_shared<State>(store))
{
    state_->build = std::move(build);
    state_->read = std::move(read);
}

NoteDocumentPrefetch::~NoteDocumentPrefetch()
{
    stop();
}

void NoteDocumentPrefetch::want(const QList<int>& noteIdxs)
{
    State& s = *state_;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.stopping)
        return;
    for (auto it = s.ready.begin(); it != s.ready.end();) {
        if (noteIdxs.contains(it->first))
            ++it;
        else
            it = s.ready.erase(it);
    }
    s.queue.clear();
    for (int noteIdx : noteIdxs) {
        if (noteIdx >= 0 && noteIdx != s.building && !s.ready.count(noteIdx)
            && std::find(s.queue.begin(), s.queue.end(), noteIdx) == s.queue.end())
            s.queue.push_back(noteIdx);
    }
    if (!s.draining && !s.queue.empty()) {
        s.draining = true;
        // The run's end is marked however it ends: run through, or dropped
        // unrun by the executor's stop at the end of the program.
        std::shared_ptr<State> state = state_;
        auto end = std::shared_ptr<void>(nullptr, [state](void*) { state->drained(); });
        Background::post(Background::Lane::Local, nullptr, [state, end] { state->run(); });
    }
    s.changed.notify_all();
}

bool NoteDocumentPrefetch::State::waitUnlessBuilding(std::unique_lock<std::mutex>& lock, int noteIdx)
{
    // A build takes milliseconds; should this one hang (a store held
    // elsewhere for long), the note is built by the caller instead.
    return changed.wait_for(lock, std::chrono::seconds(2), [&] { return stopping || building != noteIdx; });
}

std::optional<Data_Note> NoteDocumentPrefetch::unchangedNote(int noteIdx) const
{
    State& s = *state_;
    std::optional<NoteWriteStamps::Stamp> stamp;
    Data_Note note;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        const auto it = s.ready.find(noteIdx);
        if (s.stopping || it == s.ready.end() || !it->second.stamp)
            return std::nullopt;
        stamp = it->second.stamp;
        note = it->second.source.info;
    }
    if (s.store.noteWriteStamp(noteIdx) != *stamp)
        return std::nullopt;
    return note;
}

std::optional<QByteArray> NoteDocumentPrefetch::takeUnchanged(const Data_Note& note)
{
    State& s = *state_;
    const int noteIdx = note.idx();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.waitUnlessBuilding(lock, noteIdx))
        return std::nullopt;
    const auto it = s.ready.find(noteIdx);
    if (s.stopping || it == s.ready.end() || !it->second.stamp || !(it->second.source.info == note))
        return std::nullopt;
    if (s.store.noteWriteStamp(noteIdx) != *it->second.stamp)
        return std::nullopt;
    Package p = std::move(it->second);
    s.ready.erase(it);
    lock.unlock();
    const bool same = photoStamps(p.source) == p.files;
    lock.lock();
    if (!same) {
        ++s.counts.refused;
        return std::nullopt;
    }
    ++s.counts.taken;
    ++s.counts.unchanged;
    return std::move(p.document);
}

std::optional<QByteArray> NoteDocumentPrefetch::take(const DocxNoteSource& source)
{
    State& s = *state_;
    const int noteIdx = source.info.idx();
    std::unique_lock<std::mutex> lock(s.mutex);
    const auto queued = std::find(s.queue.begin(), s.queue.end(), noteIdx);
    if (queued != s.queue.end())
        s.queue.erase(queued);
    if (!s.waitUnlessBuilding(lock, noteIdx))
        return std::nullopt;
    const auto it = s.ready.find(noteIdx);
    if (s.stopping || it == s.ready.end())
        return std::nullopt;
    Package p = std::move(it->second);
    s.ready.erase(it);
    lock.unlock();
    // Compared outside the lock: the worker goes on meanwhile.
    const bool same = sameSource(p.source, source) && photoStamps(source) == p.files;
    lock.lock();
    if (!same) {
        ++s.counts.refused;
        return std::nullopt;
    }
    ++s.counts.taken;
    return std::move(p.document);
}

void NoteDocumentPrefetch::stop()
{
    State& s = *state_;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.stopping = true;
        s.queue.clear();
        s.ready.clear();
        s.changed.notify_all();
    }
    // The build in hand ends first: it uses the store. A run not begun yet
    // finds the stop and ends without a build.
    std::unique_lock<std::mutex> lock(s.mutex);
    s.changed.wait(lock, [&s] { return !s.inRun; });
}

NoteDocumentPrefetch::Counts NoteDocumentPrefetch::counts() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->counts;
}
