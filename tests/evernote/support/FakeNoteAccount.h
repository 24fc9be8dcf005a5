#pragma once
// One account of the fake note service: its update counter, notebooks, tags,
// saved searches, linked notebooks, notes with content and resources, trash,
// expunged items with their update counts, upload usage and account limits, and the tokens that reach it. The
// two handlers below serve the real interface's processors from it, as the
// service serves a third-party key: the reserved expunge calls are refused
// and every write is held to the published limits. Callers hold mutex()
// around every use (the HTTP server serves several connections).

#include "edam/NoteStore.h"
#include "edam/UserStore.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class FakeNoteAccount {
public:
    FakeNoteAccount();

    std::mutex& mutex() { return mutex_; }

    // Tokens: a token is accepted, expired (AUTH_EXPIRED) or unknown (INVALID_AUTH).
    std::string issueToken();
    void expireToken(const std::string& token);
    // Throws the user exception of a token that may not call.
    void checkToken(const std::string& token) const;

    int32_t updateCount() const { return usn_; }
    void setFullSyncBefore(int64_t ms) { fullSyncBefore_ = ms; }
    int64_t uploaded() const { return uploaded_; }
    // Bytes of note content and new resource data one account may upload.
    void setUploadLimit(int64_t bytes) { limits_.__set_uploadLimit(bytes); }
    // The largest note (content characters plus resource bytes) one write may hold.
    void setNoteSizeMax(int64_t bytes) { limits_.__set_noteSizeMax(bytes); }
    // The largest resource one note may carry.
    void setResourceSizeMax(int64_t bytes) { limits_.__set_resourceSizeMax(bytes); }

    const std::map<std::string, edam::Note>& notes() const { return notes_; }
    const std::map<std::string, edam::Notebook>& notebooks() const { return notebooks_; }
    const std::map<std::string, edam::Tag>& tags() const { return tags_; }

    // NoteStore operations (token already checked); they throw the service's exceptions.
    edam::SyncState syncState() const;
    edam::SyncChunk syncChunk(int32_t afterUSN, int32_t maxEntries, const edam::SyncChunkFilter& filter) const;
    std::vector<edam::Notebook> listNotebooks() const;
    edam::Notebook notebook(const std::string& guid) const;
    edam::Notebook createNotebook(const edam::Notebook& notebook);
    int32_t updateNotebook(const edam::Notebook& notebook);
    // The service's own applications' expunges (the handler refuses them to
    // everyone else); tests use them as such an application would.
    int32_t expungeNotebook(const std::string& guid);
    edam::Tag tag(const std::string& guid) const;
    edam::Tag createTag(const edam::Tag& tag);
    int32_t updateTag(const edam::Tag& tag);
    int32_t expungeTag(const std::string& guid);
    edam::NotesMetadataList findNotesMetadata(const edam::NoteFilter& filter, int32_t offset, int32_t maxNotes,
                                              const edam::NotesMetadataResultSpec& wanted) const;
    edam::Note note(const std::string& guid, bool withContent, bool withData, bool withRecognition,
                    bool withAlternateData) const;
    std::string noteContent(const std::string& guid) const;
    edam::Resource resourceByHash(const std::string& noteGuid, const std::string& hash, bool withData,
                                  bool withRecognition, bool withAlternateData) const;
    edam::Note createNote(const edam::Note& note);
    edam::Note updateNote(const edam::Note& note);
    int32_t deleteNote(const std::string& guid);
    // Removes a note for good (as a web client's empty trash does).
    int32_t expungeNote(const std::string& guid);
    // Saved searches and linked notebooks, as another application of the
    // account keeps them (this program never writes them).
    edam::SavedSearch createSearch(const edam::SavedSearch& search);
    int32_t expungeSearch(const std::string& guid);
    edam::LinkedNotebook createLinkedNotebook(const edam::LinkedNotebook& linked);
    edam::User user() const;

    // The filter of every chunk request, in order.
    void noteChunkFilter(const edam::SyncChunkFilter& f) { chunkFiltersAsked_.push_back(f); }
    const std::vector<edam::SyncChunkFilter>& chunkFiltersAsked() const { return chunkFiltersAsked_; }

private:
    std::string newGuid();
    std::vector<const edam::Note*> selectNotes(const edam::NoteFilter& filter) const;
    void applyTagNames(edam::Note& note);
    void chargeUpload(int64_t bytes);

    std::mutex mutex_;
    int32_t usn_ = 0;
    int64_t fullSyncBefore_ = 0;
    int64_t uploaded_ = 0;
    edam::AccountLimits limits_;
    int guidCounter_ = 0;
    std::map<std::string, edam::Notebook> notebooks_;
    std::map<std::string, edam::Tag> tags_;
    std::map<std::string, edam::Note> notes_;     // as stored: content and resource data included
    std::map<std::string, edam::SavedSearch> searches_;
    std::map<std::string, edam::LinkedNotebook> linkedNotebooks_;
    std::vector<std::pair<std::string, int32_t>> expungedNotes_, expungedNotebooks_, expungedTags_, expungedSearches_;
    std::set<std::string> tokens_, expiredTokens_;
    std::vector<edam::SyncChunkFilter> chunkFiltersAsked_;
    edam::User user_;
};

// Runs before each operation of the handlers (fault injection): may throw.
using FakeCallHook = std::function<void(const std::string& method)>;

class FakeNoteStoreHandler : public edam::NoteStoreIf {
public:
    FakeNoteStoreHandler(FakeNoteAccount* account, FakeCallHook hook) : a_(account), hook_(std::move(hook)) {}
    void getSyncState(edam::SyncState& r, const std::string& t) override;
    void getFilteredSyncChunk(edam::SyncChunk& r, const std::string& t, int32_t afterUSN, int32_t maxEntries,
                              const edam::SyncChunkFilter& filter) override;
    void listNotebooks(std::vector<edam::Notebook>& r, const std::string& t) override;
    void getNotebook(edam::Notebook& r, const std::string& t, const std::string& guid) override;
    void createNotebook(edam::Notebook& r, const std::string& t, const edam::Notebook& n) override;
    int32_t updateNotebook(const std::string& t, const edam::Notebook& n) override;
    int32_t expungeNotebook(const std::string& t, const std::string& guid) override;
    void getTag(edam::Tag& r, const std::string& t, const std::string& guid) override;
    void createTag(edam::Tag& r, const std::string& t, const edam::Tag& tag) override;
    int32_t updateTag(const std::string& t, const edam::Tag& tag) override;
    int32_t expungeTag(const std::string& t, const std::string& guid) override;
    void findNotesMetadata(edam::NotesMetadataList& r, const std::string& t, const edam::NoteFilter& f,
                           int32_t offset, int32_t maxNotes, const edam::NotesMetadataResultSpec& wanted) override;
    void getNote(edam::Note& r, const std::string& t, const std::string& guid, bool withContent,
                 bool withResourcesData, bool withResourcesRecognition, bool withResourcesAlternateData) override;
    void getNoteContent(std::string& r, const std::string& t, const std::string& guid) override;
    void getResourceByHash(edam::Resource& r, const std::string& t, const std::string& noteGuid,
                           const std::string& contentHash, bool withData, bool withRecognition,
                           bool withAlternateData) override;
    void createNote(edam::Note& r, const std::string& t, const edam::Note& note) override;
    void updateNote(edam::Note& r, const std::string& t, const edam::Note& note) override;
    int32_t deleteNote(const std::string& t, const std::string& guid) override;

private:
    void enter(const char* method, const std::string& token);
    FakeNoteAccount* a_;
    FakeCallHook hook_;
};

class FakeUserStoreHandler : public edam::UserStoreIf {
public:
    FakeUserStoreHandler(FakeNoteAccount* account, FakeCallHook hook) : a_(account), hook_(std::move(hook)) {}
    void getUser(edam::User& r, const std::string& t) override;

private:
    FakeNoteAccount* a_;
    FakeCallHook hook_;
};
