/*
 * Turns Drive calls into tasks that build a request, run it on the transport, read the JSON answer
 * and send result and error to the context's thread. Core decides where a task runs: queued on the
 * network lane when called from the main thread, else at once on the calling thread, which then
 * blocks. Tasks hold a plain pointer to the transport, so the gate counts those running and Core's
 * destructor waits for them. List calls loop over pages inside a single task and deliver one
 * joined answer. Settings that may change while calls run live in the shared object.
 */
#include "drive/client/DriveClient.h"

#include "drive/client/DriveTransport.h"
#include "drive/model/DriveAnswerReader.h"
#include "drive/model/DriveMetadataJson.h"

#include "platform/core/Background.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// key=value pairs, each value percent-encoded (a "+" in a q stays a plus).
QUrl withQuery(QUrl url, const QList<QPair<QString, QString>>& items)
{
    // Names are joined as they stand, so they must need no encoding; values may hold anything. The
    // value "a+b c" becomes a%2Bb%20c.
    QStringList parts;
    for (const auto& [k, v] : items)
        parts << k + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(v));
    // The string is already encoded, hence strict mode, which does not try to correct it. With no
    // pairs the URL is left without a query.
    if (!parts.isEmpty())
        url.setQuery(parts.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

QString pathId(const QString& id)
{
    // A slash in the id becomes %2F, so the id is handed on as a single path segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QJsonObject jsonOf(const QByteArray& body, DriveError* error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &pe);
    // An empty body and a top-level array count as bad answers too, since the parsers take an
    // object.
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = DriveError{kDriveServiceErrorDomain, 502, 502, QStringLiteral("badAnswer"),
                            QStringLiteral("The service's answer is not JSON")};
        return {};
    }
    return doc.object();
}

// Reads an answer as T: straight from its bytes where the quick reader
// takes them on, else through the parsed document (which also tells a
// malformed answer).
template <class T>
using QuickReader = std::optional<T> (*)(QByteArrayView);

template <class T, class Parse>
T answerOf(const QByteArray& body, QuickReader<T> quick, const Parse& parse, DriveError* error)
{
    // When the quick reader succeeds, no JSON document is built and error stays untouched. An
    // empty result is no failure yet: the full parse below decides.
    if (quick)
        if (std::optional<T> read = quick(body))
            return std::move(*read);
    const QJsonObject o = jsonOf(body, error);
    // Callers pass a fresh error; one already set would throw away a value that parsed well.
    return *error ? T{} : parse(o);
}

// Sends done(result, error) to the context's thread; nothing when it is gone
// (looked at there, never here).
template <class T>
void deliver(const Background::ReplyTo& reply, const DriveDone<T>& done, const T& result, const DriveError& error)
{
    // A call without a callback has still been carried out; just its result is dropped.
    if (!done)
        return;
    // Result and error are captured by copy because the task's own variables may be gone when the
    // callback runs.
    reply.send([done, result, error] { done(result, error); });
}

// An empty id names no file (the path would be the collection's): answered
// at once, as the service answers a file it does not have, with no request.
template <class T>
bool answeredEmptyId(const QString& fileId, QObject* context, const DriveDone<T>& done)
{
    if (!fileId.isEmpty())
        return false;
    // The true returned after this tells the caller to stop, so done is not handed to a second
    // task.
    deliver<T>(Background::ReplyTo(context), done, T{},
               DriveError{kDriveServiceErrorDomain, 404, 404, QStringLiteral("notFound"), QStringLiteral("No file id")});
    return true;
}

// files.insert declares convert; files.update the time and revision options
// (its convert has no function, so it is never sent).
QList<QPair<QString, QString>> writeParams(const DriveWriteOptions& o, bool upload, bool insert)
{
    QList<QPair<QString, QString>> p;
    if (upload)
        p.append({QStringLiteral("uploadType"), QStringLiteral("multipart")});
    // An insert returns here, so the options below cannot end up in its query.
    if (insert) {
        if (o.convert)
            p.append({QStringLiteral("convert"), QStringLiteral("true")});
        return p;
    }
    if (o.setModifiedDate)
        p.append({QStringLiteral("setModifiedDate"), QStringLiteral("true")});
    if (o.updateViewedDate)
        p.append({QStringLiteral("updateViewedDate"), QStringLiteral("true")});
    // Three states: a negative value sends nothing and leaves the choice to the service, 0 sends
    // false, and a positive value sends true.
    if (o.newRevision >= 0)
        p.append({QStringLiteral("newRevision"), o.newRevision ? QStringLiteral("true") : QStringLiteral("false")});
    return p;
}

} // namespace

namespace {

// Whether calls may run: a client going, or the run's end, stops them.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    int active = 0;
    bool stopping = false;

    // A true result must be paired with one leave, or Core's destructor waits for ever. A false
    // result has counted nothing and needs no leave.
    bool enter()
    {
        std::lock_guard lock(mutex);
        if (stopping)
            return false;
        ++active;
        return true;
    }
    void leave()
    {
        std::lock_guard lock(mutex);
        --active;
        // Wakes the destructor, which checks again whether active has reached 0.
        changed.notify_all();
    }
};

} // namespace

// Where calls run: on the calling thread, or (for the main thread, which
// must never wait on the network) one after another on the network lane of
// the background executor.
class DriveClient::Core {
public:
    // The transport is built from the member shared, which is declared before it and therefore
    // already set; the order of the two members matters.
    explicit Core(std::shared_ptr<DriveClientShared> s) : shared(std::move(s)), transport(shared)
    {
        watchRunsEnd();
        // Joining the list and reading the flag happen under one lock. The end hook therefore
        // either finds this core in the list or has set the flag before, and a client made after
        // the run's end starts out closed.
        std::lock_guard lock(liveMutex());
        live().push_back(this);
        if (runEnded())
            transport.close();
    }

    ~Core()
    {
        {
            // Leaving the list comes first, so that no hook reaches a transport being taken down.
            // The block releases this lock before the wait below, which would otherwise hold up
            // other clients and the hooks.
            std::lock_guard lock(liveMutex());
            live().erase(std::find(live().begin(), live().end(), this));
        }
        // Closed before the wait, so that a call busy on the network is told to end instead of
        // being waited out.
        transport.close();
        std::unique_lock lock(gate->mutex);
        gate->stopping = true;
        // Since stopping is set under the same lock, no call can enter after this check. The wait
        // gives up the mutex, which the running tasks need in leave. Once active is 0 nothing uses
        // the transport pointer any more.
        gate->changed.wait(lock, [this] { return gate->active == 0; });
    }

    void dispatch(std::function<void()> task)
    {
        const QCoreApplication* app = QCoreApplication::instance();
        // Without an application object there is no main thread to spare, and the task runs
        // inline.
        if (app && QThread::currentThread() == app->thread()) {
            // Calls queued when the client goes are dropped unrun.
            calls.post([gate = gate, task = std::move(task)] {
                // The closure owns a share of the gate, not of Core, so it can ask even after Core
                // is gone. The task holds a transport pointer that is then dead, which is why it
                // must not run before enter has agreed.
                if (!gate->enter())
                    return;
                task();
                gate->leave();
            });
            return;
        }
        if (!gate->enter())
            return;
        // The caller's thread is held until the task is done, including all pages of a list.
        task();
        gate->leave();
    }

    std::shared_ptr<DriveClientShared> shared;
    DriveTransport transport;

private:
    // Every client's calls end at the run's end (their callers are waited
    // for then), and run again after a restart (tests).
    static std::mutex& liveMutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<Core*>& live()
    {
        // The pointers are not owned: a core adds itself when built and removes itself when
        // destroyed, both under liveMutex.
        static std::vector<Core*> cores;
        return cores;
    }
    static bool& runEnded()
    {
        static bool ended = false;   // liveMutex
        return ended;
    }
    static void watchRunsEnd()
    {
        static std::once_flag once;
        // One pair of hooks serves all clients of the process. They capture nothing and walk the
        // live list, so clients made later are covered as well.
        std::call_once(once, [] {
            Background::addEndHook(
                [] {
                    // Held during the whole loop: a core being destroyed needs this lock to leave
                    // the list, so none can vanish while it is being closed.
                    std::lock_guard lock(liveMutex());
                    runEnded() = true;
                    for (Core* c : live())
                        c->transport.close();
                },
                [] {
                    std::lock_guard lock(liveMutex());
                    runEnded() = false;
                    for (Core* c : live())
                        c->transport.reopen();
                });
        });
    }

    // Shared with the queued closures, which may outlive this object.
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    Background::Sequence calls{Background::Lane::Network};
};

DriveClientOptions syncEngineClientOptions()
{
    // Starts from the defaults; just the number of retries and the base wait of 500 ms differ.
    DriveClientOptions options;
    options.maxRetries = 2;
    options.backoffBaseMs = 500;
    return options;
}

DriveClient::DriveClient(const DriveEndpoints& endpoints, std::shared_ptr<DriveAuthorizer> authorizer,
                         const DriveClientOptions& options)
    : endpoints_(endpoints)
{
    auto shared = std::make_shared<DriveClientShared>();
    shared->endpoints = endpoints;
    shared->options = options;
    // Paging and retry get fields of their own because the setters change them later. The copy
    // inside options keeps its first value, so running calls must read these fields instead.
    shared->autoPaging = options.autoPaging;
    shared->retry = options.retry;
    shared->authorizer = std::move(authorizer);
    core_ = std::make_unique<Core>(std::move(shared));
}

// Defined here because Core is complete only in this source file, and the unique_ptr needs the
// full type to delete it.
DriveClient::~DriveClient() = default;

// List tasks read this switch after each page, so a change also affects a list already being
// fetched.
void DriveClient::setAutoPaging(bool on) { core_->shared->autoPaging = on; }
bool DriveClient::autoPaging() const { return core_->shared->autoPaging; }
void DriveClient::setRetry(bool on) { core_->shared->retry = on; }

void DriveClient::setAuthorizer(std::shared_ptr<DriveAuthorizer> authorizer)
{
    std::lock_guard lock(core_->shared->mutex);
    core_->shared->authorizer = std::move(authorizer);
}

std::shared_ptr<DriveAuthorizer> DriveClient::authorizer() const
{
    // The caller gets a share of its own, which stays valid if setAuthorizer replaces the
    // authorizer afterwards.
    return core_->shared->currentAuthorizer();
}

void DriveClient::abortCalls()
{
    // The gate stays open, so calls still in the queue are started afterwards as usual.
    core_->transport.abortAll();
}

int DriveClient::connectionsOpened() const
{
    return core_->transport.connectionsOpened();
}

namespace {

// A call whose answer is one JSON resource turned into T by parse.
template <class T>
std::function<void()> jsonTask(DriveTransport* transport, DriveRequest request, QObject* context, DriveDone<T> done,
                               T (*parse)(const QJsonObject&), QuickReader<T> quick = nullptr)
{
    // The reply target is made from context now, in the caller's thread, because the object may be
    // gone by the time the task runs. The rest is captured by value, apart from the transport,
    // which the gate keeps alive.
    return [transport, request = std::move(request), ctx = Background::ReplyTo(context), done = std::move(done), parse,
            quick] {
        const DriveAnswer a = transport->run(request);
        // A failed call's body is not parsed; done receives an empty value together with the
        // transport's error.
        if (a.error) {
            deliver<T>(ctx, done, T{}, a.error);
            return;
        }
        DriveError parseError;
        const T value = answerOf<T>(a.body, quick, parse, &parseError);
        deliver<T>(ctx, done, value, parseError);
    };
}

DriveRequest requestOf(QByteArray verb, QUrl url)
{
    // Fields not set here keep their defaults, and callers add a body or download target as
    // needed.
    DriveRequest r;
    r.verb = std::move(verb);
    r.url = std::move(url);
    return r;
}

// Fetches pages from token on while paging is on (and follow); one answer for all.
template <class List>
std::function<void()> listTask(DriveTransport* transport, std::shared_ptr<DriveClientShared> shared,
                               std::function<QUrl(const QString& token)> urlFor, QString token, QObject* context,
                               DriveDone<List> done, bool follow = true)
{
    return [=, ctx = Background::ReplyTo(context)] {
        List all;
        QString at = token;
        for (int pages = 0;; ++pages) {
            const DriveAnswer a = transport->run(requestOf("GET", urlFor(at)));
            // An error on a later page also drops the pages already read: the caller gets the
            // whole joined list or none of it.
            if (a.error) {
                deliver<List>(ctx, done, List{}, a.error);
                return;
            }
            DriveError parseError;
            QuickReader<List> quick = nullptr;
            // The reader is chosen by list type at compile time. Another list type would fall into
            // the file branch and need a case of its own.
            if constexpr (std::is_same_v<List, DriveChangeList>)
                quick = &readDriveChangeListAnswer;
            else
                quick = &readDriveFileListAnswer;
            List page = answerOf<List>(a.body, quick, &List::fromJson, &parseError);
            if (parseError) {
                deliver<List>(ctx, done, List{}, parseError);
                return;
            }
            all.items += std::move(page.items);
            all.nextPageToken = page.nextPageToken;
            // The value of the last page read replaces those of earlier pages.
            if constexpr (std::is_same_v<List, DriveChangeList>)
                all.largestChangeId = page.largestChangeId;
            // A token the service repeats would loop for ever: stop there.
            const bool paging = follow && shared->autoPaging.load();
            // The page count includes the one just read. With maxPages 3, the pages counted 0 and
            // 1 may continue, and at 2 the test 3 < 3 fails, so three requests are made.
            const bool more = paging && !page.nextPageToken.isEmpty() && page.nextPageToken != at
                && pages + 1 < shared->options.maxPages;
            if (!more) {
                // With paging off, the token of the page read stays in the answer, so that the
                // caller can continue from there.
                if (paging)
                    all.nextPageToken.clear();
                deliver<List>(ctx, done, all, DriveError::none());
                return;
            }
            at = page.nextPageToken;
        }
    };
}

} // namespace

void DriveClient::about(QObject* context, DriveDone<DriveAbout> done)
{
    // No quick reader is passed, so this answer goes through the parsed document.
    core_->dispatch(jsonTask<DriveAbout>(&core_->transport, requestOf("GET", endpoints_.api(QStringLiteral("/drive/v2/about"))),
                                         context, std::move(done), &DriveAbout::fromJson));
}

void DriveClient::changesList(qint64 startChangeId, const QString& pageToken, int maxResults, QObject* context,
                              DriveDone<DriveChangeList> done)
{
    changes(startChangeId, pageToken, maxResults, true, context, std::move(done));
}

void DriveClient::changesFirstPage(qint64 startChangeId, int maxResults, QObject* context, DriveDone<DriveChangeList> done)
{
    // Passing false for follow limits this to one request even while automatic paging is on.
    changes(startChangeId, QString(), maxResults, false, context, std::move(done));
}

void DriveClient::changes(qint64 startChangeId, const QString& pageToken, int maxResults, bool follow, QObject* context,
                          DriveDone<DriveChangeList> done)
{
    const DriveEndpoints ep = endpoints_;
    // The builder captures copies, not the client, since it is called for each page, possibly long
    // after this method has returned.
    auto urlFor = [ep, startChangeId, maxResults](const QString& token) {
        QList<QPair<QString, QString>> p{{QStringLiteral("includeDeleted"), QStringLiteral("true")}};
        // Zero or less means not given. Start 42 with a limit of 100 and no token gives
        // includeDeleted=true&startChangeId=42&maxResults=100; later pages repeat these and add
        // their token.
        if (startChangeId > 0)
            p.append({QStringLiteral("startChangeId"), QString::number(startChangeId)});
        if (maxResults > 0)
            p.append({QStringLiteral("maxResults"), QString::number(maxResults)});
        if (!token.isEmpty())
            p.append({QStringLiteral("pageToken"), token});
        return withQuery(ep.api(QStringLiteral("/drive/v2/changes")), p);
    };
    core_->dispatch(
        listTask<DriveChangeList>(&core_->transport, core_->shared, urlFor, pageToken, context, std::move(done), follow));
}

void DriveClient::filesList(const DriveListParams& params, QObject* context, DriveDone<DriveFileList> done)
{
    const DriveEndpoints ep = endpoints_;
    auto urlFor = [ep, params](const QString& token) {
        QList<QPair<QString, QString>> p;
        // Tests for null, not for empty: a q that is set but empty is still sent.
        if (!params.q.isNull())
            p.append({QStringLiteral("q"), params.q});
        if (params.maxResults > 0)
            p.append({QStringLiteral("maxResults"), QString::number(params.maxResults)});
        if (!token.isEmpty())
            p.append({QStringLiteral("pageToken"), token});
        return withQuery(ep.api(QStringLiteral("/drive/v2/files")), p);
    };
    core_->dispatch(listTask<DriveFileList>(&core_->transport, core_->shared, urlFor, params.pageToken, context, std::move(done)));
}

void DriveClient::filesGet(const QString& fileId, QObject* context, DriveDone<DriveFile> done)
{
    if (answeredEmptyId<DriveFile>(fileId, context, done))
        return;
    core_->dispatch(jsonTask<DriveFile>(
        &core_->transport, requestOf("GET", endpoints_.api(QStringLiteral("/drive/v2/files/") + pathId(fileId))),
        context, std::move(done), &DriveFile::fromJson, &readDriveFileAnswer));
}

void DriveClient::filesInsert(const DriveFile& metadata, const DriveUpload* upload, const DriveWriteOptions& options,
                              QObject* context, DriveDone<DriveFile> done)
{
    // A given upload changes three things: the path, the uploadType parameter and the content
    // attached to the request.
    const QString path = upload ? QStringLiteral("/upload/drive/v2/files") : QStringLiteral("/drive/v2/files");
    DriveRequest r = requestOf("POST", withQuery(endpoints_.api(path), writeParams(options, upload, true)));
    r.json = driveInsertJson(metadata);
    // Marks the request as one that makes a new file. filesUpdate names an existing file and
    // leaves the mark unset.
    r.creates = true;
    if (upload)
        r.upload = *upload;
    core_->dispatch(jsonTask<DriveFile>(&core_->transport, std::move(r), context, std::move(done), &DriveFile::fromJson, &readDriveFileAnswer));
}

void DriveClient::filesUpdate(const QString& fileId, const DriveFile& metadata, const DriveUpload* upload,
                              const DriveWriteOptions& options, QObject* context, DriveDone<DriveFile> done)
{
    if (answeredEmptyId<DriveFile>(fileId, context, done))
        return;
    const QString path = (upload ? QStringLiteral("/upload/drive/v2/files/") : QStringLiteral("/drive/v2/files/")) + pathId(fileId);
    DriveRequest r = requestOf("PUT", withQuery(endpoints_.api(path), writeParams(options, upload, false)));
    // The metadata goes through the same JSON builder as for an insert.
    r.json = driveInsertJson(metadata);
    if (upload)
        r.upload = *upload;
    core_->dispatch(jsonTask<DriveFile>(&core_->transport, std::move(r), context, std::move(done), &DriveFile::fromJson, &readDriveFileAnswer));
}

void DriveClient::filesTouch(const QString& fileId, QObject* context, DriveDone<DriveFile> done)
{
    if (answeredEmptyId<DriveFile>(fileId, context, done))
        return;
    // The encoded id may contain sequences such as %2F. A single arg call does not scan the
    // inserted text again, so they are not taken for place markers.
    core_->dispatch(jsonTask<DriveFile>(
        &core_->transport, requestOf("POST", endpoints_.api(QStringLiteral("/drive/v2/files/%1/touch").arg(pathId(fileId)))),
        context, std::move(done), &DriveFile::fromJson, &readDriveFileAnswer));
}

void DriveClient::filesTrash(const QString& fileId, QObject* context, DriveDone<DriveFile> done)
{
    if (answeredEmptyId<DriveFile>(fileId, context, done))
        return;
    core_->dispatch(jsonTask<DriveFile>(
        &core_->transport, requestOf("POST", endpoints_.api(QStringLiteral("/drive/v2/files/%1/trash").arg(pathId(fileId)))),
        context, std::move(done), &DriveFile::fromJson, &readDriveFileAnswer));
}

void DriveClient::filesUntrash(const QString& fileId, QObject* context, DriveDone<DriveFile> done)
{
    if (answeredEmptyId<DriveFile>(fileId, context, done))
        return;
    core_->dispatch(jsonTask<DriveFile>(
        &core_->transport, requestOf("POST", endpoints_.api(QStringLiteral("/drive/v2/files/%1/untrash").arg(pathId(fileId)))),
        context, std::move(done), &DriveFile::fromJson, &readDriveFileAnswer));
}

void DriveClient::filesDelete(const QString& fileId, QObject* context, DriveDone<bool> done)
{
    if (answeredEmptyId<bool>(fileId, context, done))
        return;
    DriveTransport* transport = &core_->transport;
    // Does not go through jsonTask, which would report an empty body as a bad answer. Here the
    // body is ignored and success means the absence of an error.
    core_->dispatch([transport, r = requestOf("DELETE", endpoints_.api(QStringLiteral("/drive/v2/files/") + pathId(fileId))),
                     ctx = Background::ReplyTo(context), done = std::move(done)] {
        const DriveAnswer a = transport->run(r);
        deliver<bool>(ctx, done, !a.error, a.error);
    });
}

void DriveClient::download(const QUrl& url, const QString& destPath, qint64 maxBytes, QObject* context,
                           DriveDone<QString> done)
{
    // The URL is used as given and not built from the endpoints, unlike in the other file calls.
    DriveRequest r = requestOf("GET", url);
    r.downloadPath = destPath;
    r.maxBytes = maxBytes;
    DriveTransport* transport = &core_->transport;
    core_->dispatch([transport, r = std::move(r), ctx = Background::ReplyTo(context), done = std::move(done)] {
        const DriveAnswer a = transport->run(r);
        // On success done gets the destination path back; on failure an empty string, so a path in
        // the answer means the download succeeded.
        deliver<QString>(ctx, done, a.error ? QString() : r.downloadPath, a.error);
    });
}

void DriveClient::downloadData(const QUrl& url, qint64 maxBytes, QObject* context, DriveDone<QByteArray> done)
{
    DriveRequest r = requestOf("GET", url);
    r.intoMemory = true;
    r.maxBytes = maxBytes;
    DriveTransport* transport = &core_->transport;
    core_->dispatch([transport, r = std::move(r), ctx = Background::ReplyTo(context), done = std::move(done)] {
        // Not const, unlike in the other tasks, so that the body can be moved out instead of
        // copied.
        DriveAnswer a = transport->run(r);
        deliver<QByteArray>(ctx, done, a.error ? QByteArray() : std::move(a.body), a.error);
    });
}
