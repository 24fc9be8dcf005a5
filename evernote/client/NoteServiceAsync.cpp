/*
 * Moves the client's blocking listings off the caller's thread. Each public function wraps one
 * client call in a lambda, and runAsync() gives it to the background executor and passes the
 * result to done. The calls share one process-wide flag, raised at the run's end, which their
 * abort tests read.
 */
#include "evernote/client/NoteServiceAsync.h"

#include "platform/core/Background.h"

#include <atomic>
#include <mutex>

namespace {

// Set from the run's end to its restart: calls under way stop at their next
// transfer step rather than hold the end for their time-out.
std::atomic<bool>& runEnding()
{
    // Built at first use; the once_flag keeps later calls from adding the hooks again.
    static std::atomic<bool> ending{false};
    static std::once_flag once;
    std::call_once(once, [] {
        Background::addEndHook([] { ending = true; }, [] { ending = false; });
    });
    return ending;
}

template <typename T>
void runAsync(QObject* context, NoteServiceClient& client, std::function<ServiceResult<T>(NoteServiceClient&)> call,
              std::function<void(const ServiceResult<T>&)> done)
{
    std::atomic<bool>* ending = &runEnding();
    // The client's own test is copied out before it is replaced, so the caller's stop still works
    // beside the flag. This alters only the by-value copy the public function received.
    client.setAbortTest([ending, own = client.abortTest()] { return ending->load() || (own && own()); });
    Background::run<ServiceResult<T>>(
        context, [client, call = std::move(call)]() mutable { return call(client); },
        [done = std::move(done)](ServiceResult<T> result) {
            if (done)
                done(result);
        },
        Background::Lane::Network);
}

} // namespace

void listNotebooksAsync(NoteServiceClient client, QObject* context,
                        std::function<void(const ServiceResult<std::vector<edam::Notebook>>&)> done)
{
    runAsync<std::vector<edam::Notebook>>(
        context, client, [](NoteServiceClient& c) { return c.listNotebooks(); }, std::move(done));
}

void findNotesMetadataAsync(NoteServiceClient client, edam::NoteFilter filter, int offset, int maxNotes,
                            edam::NotesMetadataResultSpec resultSpec, QObject* context,
                            std::function<void(const ServiceResult<edam::NotesMetadataList>&)> done)
{
    runAsync<edam::NotesMetadataList>(
        context, client,
        [filter, offset, maxNotes, resultSpec](NoteServiceClient& c) {
            // The arguments are captured by value, as the listing function has returned by the
            // time this runs.
            return c.findNotesMetadata(filter, offset, maxNotes, resultSpec);
        },
        std::move(done));
}
