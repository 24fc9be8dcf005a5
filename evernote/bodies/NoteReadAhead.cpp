/*
 * Reads a list of notes from the service on worker threads, ahead of the caller, who collects them
 * with take in list order. Workers claim rising indexes under mutex_ and pause once they are
 * depth_ notes past floor_, which take moves forward. Finished notes wait in ready_. end_ drops to
 * the lowest index that failed, and from there on no further note is claimed or stored, so the
 * caller has to ask the service itself.
 */
#include "evernote/bodies/NoteReadAhead.h"

#include <algorithm>

#include <pthread.h>

NoteReadAhead::Ready::Ready(Ready&& other) noexcept
    : note(std::move(other.note)), prepared(other.prepared), parsed(std::move(other.parsed)),
      fetched(std::move(other.fetched))
{
    // Otherwise the moved-from object's destructor would remove files that now belong to this one.
    other.fetched.paths.clear();
}

NoteReadAhead::Ready& NoteReadAhead::Ready::operator=(Ready&& other) noexcept
{
    // The files held so far are removed before they are replaced; on self-assignment that would
    // delete the very files being kept.
    if (this != &other) {
        NoteDownload::removeFiles(fetched.paths);
        note = std::move(other.note);
        prepared = other.prepared;
        parsed = std::move(other.parsed);
        fetched = std::move(other.fetched);
        other.fetched.paths.clear();
    }
    return *this;
}

NoteReadAhead::Ready::~Ready() { NoteDownload::removeFiles(fetched.paths); }

// A depth below 1 counts as 1, since with 0 no index would lie below floor_ + depth_ and the
// workers would wait for room that never comes.
NoteReadAhead::NoteReadAhead(const NoteServiceClient& client, const FunctionText& text, std::vector<Item> items,
                             std::function<bool()> stopTest, int workers, int depth)
    : text_(text), items_(std::move(items)), stopTest_(std::move(stopTest)), depth_(size_t(std::max(1, depth)))
{
    positions_.reserve(items_.size());
    for (size_t i = 0; i < items_.size(); ++i)
        positions_.emplace(items_[i].guid, i);   // the first of a repeated guid
    end_ = items_.size();
    const int count = std::max(1, workers);
    // Each thread keeps a reference to its client, so the vector is filled completely before the
    // first thread starts and does not grow afterwards.
    clients_.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        clients_.push_back(client);
        // A call in flight ends as soon as the run stops or this goes.
        clients_.back().setAbortTest([this] { return stopping_.load() || (stopTest_ && stopTest_()); });
    }
    // Set before the threads start, because each one counts itself off when it ends.
    running_ = count;
    for (NoteServiceClient& c : clients_)
        workers_.emplace_back([this, &c] { run(c); });
}

NoteReadAhead::~NoteReadAhead()
{
    {
        // Set under the lock, so that a worker about to wait cannot miss the wake-up. stopping_ is
        // there for the abort tests, which read it without the lock.
        std::lock_guard lock(mutex_);
        stop_ = true;
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& w : workers_)
        w.join();
}

std::optional<NoteReadAhead::Ready> NoteReadAhead::fetch(NoteServiceClient& client, const Item& item)
{
    // A failure of this note's alone ends the read-ahead; the engine asks
    // for the note itself and files it.
    const NoteServiceClient::OneNoteCalls oneNote;
    ServiceResult<edam::Note> got = client.getNote(item.guid, true, false, false, false);
    if (!got.ok())
        return std::nullopt;
    std::optional<Ready> r(std::in_place);
    r->note = std::move(got.value);
    // prepared stays false, so the receiver gets the service's note alone and downloadNote reads
    // the content itself.
    if (!item.withPictures)
        return r;
    r->parsed = NoteDownload::readNoteContent(text_, QString::fromStdString(r->note.content));
    if (!r->parsed.ok)
        return r;   // the engine reads it again and files the error
    // The rate limit is not waited out here: that wait, and its entry, are
    // the engine's when it asks for the picture itself.
    r->fetched = NoteDownload::fetchPictures(
        client, text_, r->note.guid, r->parsed.hashes, QStringLiteral("readAhead"), [] { return true; },
        [this] { return stopping_.load(); });
    // Pictures already fetched go with r, whose destructor removes the files it lists.
    if (r->fetched.failed || r->fetched.stopped)
        return std::nullopt;
    r->prepared = true;
    return r;
}

void NoteReadAhead::run(NoteServiceClient& client)
{
    pthread_setname_np(pthread_self(), "readahead");
    for (;;) {
        size_t index = 0;
        {
            std::unique_lock lock(mutex_);
            // With floor_ 3 and depth_ 4, indexes 3 to 6 can be claimed and 7 waits until take
            // moves the floor. Taking the larger of claimed_ and floor_ skips notes the caller has
            // already passed.
            changed_.wait(lock, [&] {
                const size_t next = std::max(claimed_, floor_);
                return stop_ || next >= end_ || next < floor_ + depth_;
            });
            index = std::max(claimed_, floor_);
            if (stop_ || index >= end_)
                break;
            claimed_ = index + 1;
        }
        std::optional<Ready> r;
        // Tested outside the lock. A stop leaves r empty and is handled below like a failed fetch.
        if (!(stopTest_ && stopTest_()))
            r = fetch(client, items_[index]);
        std::optional<Ready> dropped;   // destroyed (files removed) outside the lock
        {
            std::lock_guard lock(mutex_);
            if (!r) {
                // Workers finish out of order, so the lowest failure counts: after 3 has failed, a
                // failure of 5 leaves end_ at 3.
                end_ = std::min(end_, index);
            } else if (index >= floor_ && index < end_) {
                ready_.emplace(index, std::move(*r));
            } else {
                dropped = std::move(r);
            }
        }
        changed_.notify_all();
        if (!r)
            break;
    }
    {
        std::lock_guard lock(mutex_);
        // take also waits for this count to reach 0; without it, it could wait for a note that no
        // worker will bring.
        --running_;
    }
    changed_.notify_all();
}

std::optional<NoteReadAhead::Ready> NoteReadAhead::take(const std::string& guid)
{
    const auto at = positions_.find(guid);
    if (at == positions_.end())
        return std::nullopt;
    const size_t pos = at->second;
    std::vector<Ready> dropped;   // destroyed (files removed) outside the lock
    std::optional<Ready> out;
    {
        std::unique_lock lock(mutex_);
        // The caller is already past this note, for example when it asks for the same one twice.
        if (pos < floor_)
            return std::nullopt;
        // Set to pos and not yet to pos + 1, so that a worker can still claim this note or store
        // it while take waits.
        floor_ = pos;
        while (!ready_.empty() && ready_.begin()->first < pos) {
            dropped.push_back(std::move(ready_.begin()->second));
            ready_.erase(ready_.begin());
        }
        changed_.notify_all();
        changed_.wait(lock, [&] { return ready_.count(pos) || pos >= end_ || running_ == 0; });
        if (const auto it = ready_.find(pos); it != ready_.end()) {
            out = std::move(it->second);
            ready_.erase(it);
        }
        // The note is done with, whether it was found or not, which also makes room for a worker
        // to claim one more.
        floor_ = pos + 1;
    }
    changed_.notify_all();
    return out;
}
