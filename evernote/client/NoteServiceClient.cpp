/*
 * Turns each service operation into one round trip through memory. An operation names its
 * generated send_ and recv_ pair; exchange() lets the first write the request into a buffer, posts
 * the bytes, and lets the second read the answer. Failures on the way become a ServiceError in the
 * result, so callers check result.error before the value. call() wraps exchange() and tells the
 * watch about failures that concern more than the one call, going by a per-thread count that
 * OneNoteCalls keeps.
 */
#include "evernote/client/NoteServiceClient.h"

#include "platform/evernotesession/EvernoteSession.h"

#include "edam/Errors_types.h"
#include "edam/NoteStore.h"
#include "edam/UserStore.h"

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

using apache::thrift::TException;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TMemoryBuffer;

namespace {

// The exception's parameter is optional: thrift's __isset tells a field that was sent from one
// left at its default, and only a sent one is copied. The two converters below follow the same
// rule.
ServiceError fromUser(const edam::EDAMUserException& e)
{
    ServiceError out;
    out.kind = ServiceError::Kind::User;
    out.errorCode = int(e.errorCode);
    if (e.__isset.parameter)
        out.parameter = QString::fromStdString(e.parameter);
    return out;
}

ServiceError fromSystem(const edam::EDAMSystemException& e)
{
    ServiceError out;
    out.kind = ServiceError::Kind::System;
    out.errorCode = int(e.errorCode);
    if (e.__isset.message)
        out.message = QString::fromStdString(e.message);
    // callWaitingOutRateLimit() takes the seconds to wait from this field.
    if (e.__isset.rateLimitDuration)
        out.rateLimitDuration = e.rateLimitDuration;
    return out;
}

// This exception has no error code to copy, so errorCode keeps its default.
ServiceError fromNotFound(const edam::EDAMNotFoundException& e)
{
    ServiceError out;
    out.kind = ServiceError::Kind::NotFound;
    if (e.__isset.identifier)
        out.identifier = QString::fromStdString(e.identifier);
    return out;
}

} // namespace

edam::SyncChunkFilter syncChunkFilter(bool fullSyncOnly)
{
    edam::SyncChunkFilter f;
    // The __set_ methods also raise the field's __isset flag. Assigning an optional field directly
    // would leave the flag down, and thrift would not write the field.
    f.__set_includeNotes(true);
    f.__set_includeNoteResources(true);
    f.__set_includeNoteAttributes(true);
    f.__set_includeNotebooks(true);
    f.__set_includeTags(true);
    f.__set_includeSearches(true);
    f.__set_includeLinkedNotebooks(true);
    // syncChunkFilter(true) sends both of these as an explicit false; syncChunkFilter(false) sends
    // true.
    f.__set_includeResources(!fullSyncOnly);
    f.__set_includeExpunged(!fullSyncOnly);
    return f;
}

NoteServiceClient::NoteServiceClient(Endpoints endpoints, ServicePostOptions options)
    : endpoints_(std::move(endpoints)), options_(std::move(options))
{
}

std::optional<NoteServiceClient> NoteServiceClient::fromSession(const EvernoteSession& session, ServicePostOptions options)
{
    const EvernoteSignIn signIn = session.signIn();
    // An empty token is what counts as signed out.
    if (signIn.token.isEmpty())
        return std::nullopt;
    Endpoints e;
    e.authenticationToken = signIn.token.toStdString();
    e.noteStoreUrl = signIn.noteStoreUrl;
    // The sign-in stores the note store's address but not the user store's, which is worked out
    // from the host.
    e.userStoreUrl = EvernoteSession::userStoreUrl(signIn.host);
    return NoteServiceClient(std::move(e), std::move(options));
}

namespace {
// Per thread, so that a note transfer on one thread does not quiet the watch for calls on another.
// A count rather than a flag lets scopes nest: two of them take it 0, 1, 2, and after the inner
// one ends it is 1, still active.
thread_local int t_oneNoteCalls = 0;
} // namespace

NoteServiceClient::OneNoteCalls::OneNoteCalls() { ++t_oneNoteCalls; }
NoteServiceClient::OneNoteCalls::~OneNoteCalls() { --t_oneNoteCalls; }
bool NoteServiceClient::OneNoteCalls::active() { return t_oneNoteCalls > 0; }

// Runs the exchange and tells the watch, on this thread and before the result is returned, so the
// watch has run by the time the caller sees the error.
template <typename Client, typename T, typename Send, typename Receive>
ServiceResult<T> NoteServiceClient::call(const QString& url, Send send, Receive receive)
{
    ServiceResult<T> result = exchange<Client, T>(url, std::move(send), std::move(receive));
    const ServiceError& e = result.error;
    // While a OneNoteCalls lives, a failure that is noAnswer() but not unreachable() gives true &&
    // (false || false) and is left to the caller. refusesSignIn() stands outside that test, so it
    // is told in either case.
    if (noAnswerWatch_ && ((e.noAnswer() && (e.unreachable() || !OneNoteCalls::active())) || e.refusesSignIn()))
        noAnswerWatch_(e);
    return result;
}

// Makes the whole trip for one operation. Client is the generated thrift class, send writes the
// request through it, and receive fills the value or throws what the service answered.
template <typename Client, typename T, typename Send, typename Receive>
ServiceResult<T> NoteServiceClient::exchange(const QString& url, Send send, Receive receive)
{
    ServiceResult<T> result;
    // Fails before anything is written, as a lost connection and not as a fault of this one
    // request.
    if (url.isEmpty()) {
        result.error = ServiceError::lostConnection(QStringLiteral("The note service's address is not known; sign in again."));
        return result;
    }
    // One buffer for each direction. The generated client takes its input protocol first and its
    // output second, hence answer before request below.
    auto request = std::make_shared<TMemoryBuffer>();
    auto answer = std::make_shared<TMemoryBuffer>();
    Client client(std::make_shared<TBinaryProtocol>(answer), std::make_shared<TBinaryProtocol>(request));
    // Only memory is written here, so an exception means the message could not be built, and
    // nothing has been sent.
    try {
        send(client);
    } catch (const std::exception& e) {
        result.error = ServiceError::other(QStringLiteral("The request could not be written: %1").arg(QString::fromUtf8(e.what())));
        return result;
    }
    ServicePostAnswer posted = postServiceMessage(url, request->getBufferAsString(), options_);
    if (!posted.ok()) {
        using Failure = ServicePostAnswer::Failure;
        switch (posted.failure) {
        // These two are failures of this exchange alone, so they are not reported as a lost
        // connection the way the default case is.
        case Failure::TooLarge:
        case Failure::HttpStatus:
            result.error = ServiceError::other(posted.error);
            break;
        case Failure::Aborted:
            // The second argument marks the error as aborted, which sets a requested stop apart
            // from a real failure.
            result.error = ServiceError::other(posted.error, true);
            break;
        default:
            // No exchange with the service at all: every later call fares the same.
            result.error = ServiceError::lostConnection(posted.error);
            break;
        }
        return result;
    }
    try {
        // OBSERVE makes the buffer read posted.body in place without copying or owning it, so
        // posted must stay alive and unchanged until receive() has returned.
        answer->resetBuffer(reinterpret_cast<uint8_t*>(posted.body.data()), uint32_t(posted.body.size()),
                            TMemoryBuffer::OBSERVE);
        // An exception part way through reading can leave result.value partly filled; it counts
        // only when there is no error.
        receive(client, result.value);
    } catch (const edam::EDAMUserException& e) {
        result.error = fromUser(e);
    } catch (const edam::EDAMSystemException& e) {
        result.error = fromSystem(e);
    } catch (const edam::EDAMNotFoundException& e) {
        result.error = fromNotFound(e);
    } catch (const std::exception& e) {
        // Takes what the typed handlers above do not, such as a malformed message or thrift's own
        // application exception. It has to stay last: the service's exceptions also derive from
        // std::exception and would lose their kind and code here.
        result.error = ServiceError::other(
            QStringLiteral("The note service's answer could not be read: %1").arg(QString::fromUtf8(e.what())));
    }
    return result;
}

// Each operation: the note store's (or user store's) send_ and recv_ pair.
#define VQ_NOTESTORE_CALL(T, name, ...)                                                                  \
    call<edam::NoteStoreClient, T>(                                                                      \
        endpoints_.noteStoreUrl, [&](edam::NoteStoreClient& c) { c.send_##name(__VA_ARGS__); },          \
        [](edam::NoteStoreClient& c, T& out) { c.recv_##name(out); })

// For operations whose generated recv_ returns a plain number instead of filling a reference. In
// both macros the send lambda captures by reference, which holds because call() finishes before
// the operation's arguments go out of scope.
#define VQ_NOTESTORE_CALL_VALUE(T, name, ...)                                                            \
    call<edam::NoteStoreClient, T>(                                                                      \
        endpoints_.noteStoreUrl, [&](edam::NoteStoreClient& c) { c.send_##name(__VA_ARGS__); },          \
        [](edam::NoteStoreClient& c, T& out) { out = c.recv_##name(); })

ServiceResult<edam::SyncState> NoteServiceClient::getSyncState()
{
    return VQ_NOTESTORE_CALL(edam::SyncState, getSyncState, endpoints_.authenticationToken);
}

ServiceResult<edam::SyncChunk> NoteServiceClient::getFilteredSyncChunk(int afterUSN, int maxEntries,
                                                                      const edam::SyncChunkFilter& filter)
{
    // The arguments follow the generated send_ by position. The two integers would compile just as
    // well if swapped, so keep afterUSN ahead of maxEntries.
    return VQ_NOTESTORE_CALL(edam::SyncChunk, getFilteredSyncChunk, endpoints_.authenticationToken, afterUSN,
                             maxEntries, filter);
}

ServiceResult<std::vector<edam::Notebook>> NoteServiceClient::listNotebooks()
{
    return VQ_NOTESTORE_CALL(std::vector<edam::Notebook>, listNotebooks, endpoints_.authenticationToken);
}

ServiceResult<edam::Notebook> NoteServiceClient::getNotebook(const std::string& guid)
{
    return VQ_NOTESTORE_CALL(edam::Notebook, getNotebook, endpoints_.authenticationToken, guid);
}

ServiceResult<edam::Notebook> NoteServiceClient::createNotebook(const edam::Notebook& notebook)
{
    return VQ_NOTESTORE_CALL(edam::Notebook, createNotebook, endpoints_.authenticationToken, notebook);
}

ServiceResult<int> NoteServiceClient::updateNotebook(const edam::Notebook& notebook)
{
    // The answer is a bare integer, not the changed notebook, hence the value form of the macro.
    return VQ_NOTESTORE_CALL_VALUE(int, updateNotebook, endpoints_.authenticationToken, notebook);
}

ServiceResult<int> NoteServiceClient::expungeNotebook(const std::string& guid)
{
    return VQ_NOTESTORE_CALL_VALUE(int, expungeNotebook, endpoints_.authenticationToken, guid);
}

ServiceResult<edam::Tag> NoteServiceClient::getTag(const std::string& guid)
{
    return VQ_NOTESTORE_CALL(edam::Tag, getTag, endpoints_.authenticationToken, guid);
}

ServiceResult<edam::Tag> NoteServiceClient::createTag(const edam::Tag& tag)
{
    return VQ_NOTESTORE_CALL(edam::Tag, createTag, endpoints_.authenticationToken, tag);
}

ServiceResult<int> NoteServiceClient::updateTag(const edam::Tag& tag)
{
    return VQ_NOTESTORE_CALL_VALUE(int, updateTag, endpoints_.authenticationToken, tag);
}

ServiceResult<int> NoteServiceClient::expungeTag(const std::string& guid)
{
    return VQ_NOTESTORE_CALL_VALUE(int, expungeTag, endpoints_.authenticationToken, guid);
}

ServiceResult<edam::NotesMetadataList> NoteServiceClient::findNotesMetadata(
    const edam::NoteFilter& filter, int offset, int maxNotes, const edam::NotesMetadataResultSpec& resultSpec)
{
    return VQ_NOTESTORE_CALL(edam::NotesMetadataList, findNotesMetadata, endpoints_.authenticationToken, filter,
                             offset, maxNotes, resultSpec);
}

ServiceResult<edam::Note> NoteServiceClient::getNote(const std::string& guid, bool withContent, bool withResourcesData,
                                                     bool withResourcesRecognition, bool withResourcesAlternateData)
{
    // Four booleans in a row: the compiler will not notice a changed order, which would fetch the
    // wrong parts of the note.
    return VQ_NOTESTORE_CALL(edam::Note, getNote, endpoints_.authenticationToken, guid, withContent,
                             withResourcesData, withResourcesRecognition, withResourcesAlternateData);
}

ServiceResult<std::string> NoteServiceClient::getNoteContent(const std::string& guid)
{
    // Thrift's generated code hands strings back through a reference, as it does structs, so this
    // uses the first macro.
    return VQ_NOTESTORE_CALL(std::string, getNoteContent, endpoints_.authenticationToken, guid);
}

ServiceResult<edam::Resource> NoteServiceClient::getResourceByHash(const std::string& noteGuid,
                                                                   const std::string& contentHash, bool withData,
                                                                   bool withRecognition, bool withAlternateData)
{
    // contentHash goes out as it is given. A digest in hex would be 32 characters, not the 16
    // bytes expected, and is not converted here.
    return VQ_NOTESTORE_CALL(edam::Resource, getResourceByHash, endpoints_.authenticationToken, noteGuid,
                             contentHash, withData, withRecognition, withAlternateData);
}

ServiceResult<edam::Note> NoteServiceClient::createNote(const edam::Note& note)
{
    return VQ_NOTESTORE_CALL(edam::Note, createNote, endpoints_.authenticationToken, note);
}

ServiceResult<edam::Note> NoteServiceClient::updateNote(const edam::Note& note)
{
    return VQ_NOTESTORE_CALL(edam::Note, updateNote, endpoints_.authenticationToken, note);
}

ServiceResult<int> NoteServiceClient::deleteNote(const std::string& guid)
{
    return VQ_NOTESTORE_CALL_VALUE(int, deleteNote, endpoints_.authenticationToken, guid);
}

ServiceResult<edam::User> NoteServiceClient::getUser()
{
    // Written out in full because both macros are tied to NoteStoreClient and the note store's
    // address. An empty userStoreUrl fails in exchange() like any other missing address.
    return call<edam::UserStoreClient, edam::User>(
        endpoints_.userStoreUrl, [&](edam::UserStoreClient& c) { c.send_getUser(endpoints_.authenticationToken); },
        [](edam::UserStoreClient& c, edam::User& out) { c.recv_getUser(out); });
}
