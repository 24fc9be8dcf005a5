#pragma once
// The note service's blocking calls. Each call writes its binary message into
// memory, sends it as one POST (ServicePost) and reads the answer; the
// session's authentication token goes first in every call. A call answers its
// value or a ServiceError, never throws. Calls block the calling thread (the
// sync engine's), never the UI thread; one client serves one thread.

#include "evernote/client/ServiceError.h"
#include "evernote/client/ServicePost.h"

#include "edam/NoteStore_types.h"
#include "edam/Types_types.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class EvernoteSession;

// The chunk filter a sync run asks with: every kind of item the run reads
// (notes with their resources and attributes, notebooks, tags), and also
// searches and linked notebooks. A full run (fullSyncOnly) leaves out
// expunged items and the chunk's separate resource list, since the notes
// carry their resources; an incremental run asks for both.
edam::SyncChunkFilter syncChunkFilter(bool fullSyncOnly);

class NoteServiceClient {
public:
    struct Endpoints {
        QString noteStoreUrl;
        QString userStoreUrl;
        std::string authenticationToken;
    };

    explicit NoteServiceClient(Endpoints endpoints, ServicePostOptions options = {});
    // The stored sign-in of the session; nullopt when it is not signed in.
    static std::optional<NoteServiceClient> fromSession(const EvernoteSession& session,
                                                        ServicePostOptions options = {});

    // Asked during every transfer; true stops the call (it then fails with aborted set).
    void setAbortTest(std::function<bool()> abortTest) { options_.abortTest = std::move(abortTest); }
    const std::function<bool()>& abortTest() const { return options_.abortTest; }
    const Endpoints& endpoints() const { return endpoints_; }
    // Told of every call that got no answer (ServiceError::noAnswer), on the
    // calling thread; copies of the client tell it too. A call made under a
    // OneNoteCalls on its thread tells it only when the connection itself
    // failed (ServiceError::unreachable). A refused sign-in is told from any
    // call: every later one is refused too.
    void setNoAnswerWatch(std::function<void(const ServiceError&)> watch) { noAnswerWatch_ = std::move(watch); }

    // While one lives, the calls made on this thread move one note's body
    // (its fetch, its pictures, its upload): an answer other than the
    // service's message (an HTTP error status, one over the size limit or
    // unreadable) is that note's failure, which the caller files, and the
    // rest of the run goes on. Nests.
    class OneNoteCalls {
    public:
        OneNoteCalls();
        ~OneNoteCalls();
        OneNoteCalls(const OneNoteCalls&) = delete;
        OneNoteCalls& operator=(const OneNoteCalls&) = delete;
        static bool active();
    };

    // NoteStore
    ServiceResult<edam::SyncState> getSyncState();
    ServiceResult<edam::SyncChunk> getFilteredSyncChunk(int afterUSN, int maxEntries,
                                                        const edam::SyncChunkFilter& filter);
    ServiceResult<std::vector<edam::Notebook>> listNotebooks();
    ServiceResult<edam::Notebook> getNotebook(const std::string& guid);
    ServiceResult<edam::Notebook> createNotebook(const edam::Notebook& notebook);
    ServiceResult<int> updateNotebook(const edam::Notebook& notebook);
    ServiceResult<int> expungeNotebook(const std::string& guid);
    ServiceResult<edam::Tag> getTag(const std::string& guid);
    ServiceResult<edam::Tag> createTag(const edam::Tag& tag);
    ServiceResult<int> updateTag(const edam::Tag& tag);
    ServiceResult<int> expungeTag(const std::string& guid);
    ServiceResult<edam::NotesMetadataList> findNotesMetadata(const edam::NoteFilter& filter, int offset, int maxNotes,
                                                             const edam::NotesMetadataResultSpec& resultSpec);
    ServiceResult<edam::Note> getNote(const std::string& guid, bool withContent, bool withResourcesData,
                                      bool withResourcesRecognition, bool withResourcesAlternateData);
    ServiceResult<std::string> getNoteContent(const std::string& guid);
    // contentHash: the 16 raw bytes of the resource's MD5 digest.
    ServiceResult<edam::Resource> getResourceByHash(const std::string& noteGuid, const std::string& contentHash,
                                                    bool withData, bool withRecognition, bool withAlternateData);
    ServiceResult<edam::Note> createNote(const edam::Note& note);
    ServiceResult<edam::Note> updateNote(const edam::Note& note);
    ServiceResult<int> deleteNote(const std::string& guid);

    // UserStore
    ServiceResult<edam::User> getUser();

private:
    template <typename Client, typename T, typename Send, typename Receive>
    ServiceResult<T> call(const QString& url, Send send, Receive receive);
    template <typename Client, typename T, typename Send, typename Receive>
    ServiceResult<T> exchange(const QString& url, Send send, Receive receive);

    Endpoints endpoints_;
    ServicePostOptions options_;
    std::function<void(const ServiceError&)> noAnswerWatch_;
};
