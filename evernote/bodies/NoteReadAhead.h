#pragma once
// The service's side of a pass over changed notes, fetched ahead of the
// engine: while the store takes one note, the next ones' full notes (and, for
// notes new here, their content read and their pictures written as files)
// are already coming in on a connection of their own.
//
// A few worker threads, each on a connection of its own, go through the list
// in order, at most `depth` notes ahead of the engine; the engine takes the
// notes in the list's order. A worker never waits: the first failed or
// rate-limited call ends the read-ahead there, and the engine makes that
// note's calls itself (so every error, wait and entry is the engine's as
// before). A stop of the run, or the read-ahead going out of scope, ends the
// workers; the files of notes never taken are removed.

#include "evernote/bodies/NoteDownloadReader.h"
#include "evernote/bodies/PictureFetch.h"
#include "evernote/client/NoteServiceClient.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class NoteReadAhead {
public:
    struct Item {
        std::string guid;
        // Also read the content and fetch the pictures (a note new here).
        bool withPictures = false;
    };

    // One note as the service gave it; parsed and fetched only when the item
    // asked for pictures. The files it holds are removed with it unless
    // taken over (keepFiles).
    struct Ready {
        edam::Note note;
        bool prepared = false;   // parsed and fetched are filled
        MarkupReadResult parsed;
        NoteDownload::FetchedPictures fetched;
        Ready() = default;
        Ready(Ready&& other) noexcept;
        Ready& operator=(Ready&& other) noexcept;
        ~Ready();
        // The caller owns the files from now on.
        void keepFiles() { fetched.paths.clear(); }
    };

    // client: copied for each worker's own connection; text outlives this;
    // stopTest: the run's stop, asked by the workers between calls.
    NoteReadAhead(const NoteServiceClient& client, const FunctionText& text, std::vector<Item> items,
                  std::function<bool()> stopTest, int workers = 3, int depth = 16);
    ~NoteReadAhead();
    NoteReadAhead(const NoteReadAhead&) = delete;
    NoteReadAhead& operator=(const NoteReadAhead&) = delete;

    // The note guid as fetched ahead, waiting for it when it is on its way.
    // Items before it that were never taken are dropped. Nothing when guid is
    // not among the items still ahead or the read-ahead ended before it: the
    // caller then fetches it itself.
    std::optional<Ready> take(const std::string& guid);

private:
    void run(NoteServiceClient& client);
    // Fetches one item; nothing when a call failed.
    std::optional<Ready> fetch(NoteServiceClient& client, const Item& item);

    std::vector<NoteServiceClient> clients_;
    const FunctionText& text_;
    const std::vector<Item> items_;
    const std::function<bool()> stopTest_;
    const size_t depth_;

    std::unordered_map<std::string, size_t> positions_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<size_t, Ready> ready_;   // by position
    size_t floor_ = 0;       // positions below were taken or skipped
    size_t claimed_ = 0;     // positions below were handed to a worker
    size_t end_ = 0;         // no position from here on will come
    int running_ = 0;        // workers still going
    bool stop_ = false;
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> workers_;
};
