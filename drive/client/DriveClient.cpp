#include "drive/client/DriveClient.h"

#include "drive/client/DriveWorker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QThread>

namespace {

// key=value pairs, each value percent-encoded (a "+" in a q stays a plus).
QUrl withQuery(QUrl url, const QList<QPair<QString, QString>>& items)
{
    QStringList parts;
    for (const auto& [k, v] : items)
        parts << k + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(v));
    if (!parts.isEmpty())
        url.setQuery(parts.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

QString pathId(const QString& id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QJsonObject jsonOf(const QByteArray& body, DriveError* error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = DriveError{kDriveServiceErrorDomain, 502, 502, QStringLiteral("badAnswer"),
                            QStringLiteral("The service's answer is not JSON")};
        return {};
    }
    return doc.object();
}

// Posts done(result, error) to context's thread; nothing when it is gone.
template <class T>
void deliver(const QPointer<QObject>& context, const DriveDone<T>& done, const T& result, const DriveError& error)
{
    if (!done)
        return;
    QObject* target = context.data();
    if (!target)
        return;
    QMetaObject::invokeMethod(
        target, [context, done, result, error] {
            if (context)
                done(result, error);
        },
        Qt::QueuedConnection);
}

QList<QPair<QString, QString>> writeParams(const DriveWriteOptions& o, bool upload)
{
    QList<QPair<QString, QString>> p;
    if (upload)
        p.append({QStringLiteral("uploadType"), QStringLiteral("multipart")});
    if (o.convert)
        p.append({QStringLiteral("convert"), QStringLiteral("true")});
    if (o.setModifiedDate)
        p.append({QStringLiteral("setModifiedDate"), QStringLiteral("true")});
    if (o.updateViewedDate)
        p.append({QStringLiteral("updateViewedDate"), QStringLiteral("true")});
    if (o.newRevision >= 0)
        p.append({QStringLiteral("newRevision"), o.newRevision ? QStringLiteral("true") : QStringLiteral("false")});
    return p;
}

} // namespace

class DriveClient::Thread : public QThread {
public:
    std::shared_ptr<DriveClientShared> shared = std::make_shared<DriveClientShared>();
};

DriveClient::DriveClient(const DriveEndpoints& endpoints, std::shared_ptr<DriveAuthorizer> authorizer,
                         const DriveClientOptions& options)
    : endpoints_(endpoints), thread_(std::make_unique<Thread>())
{
    thread_->setObjectName(QStringLiteral("Drive"));
    auto& shared = *thread_->shared;
    shared.endpoints = endpoints;
    shared.options = options;
    shared.autoPaging = options.autoPaging;
    shared.retry = options.retry;
    shared.authorizer = std::move(authorizer);
    worker_ = new DriveWorker(thread_->shared);
    worker_->moveToThread(thread_.get());
    QObject::connect(thread_.get(), &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
}

DriveClient::~DriveClient()
{
    thread_->quit();
    thread_->wait();
}

void DriveClient::setAutoPaging(bool on) { thread_->shared->autoPaging = on; }
bool DriveClient::autoPaging() const { return thread_->shared->autoPaging; }
void DriveClient::setRetry(bool on) { thread_->shared->retry = on; }

void DriveClient::setAuthorizer(std::shared_ptr<DriveAuthorizer> authorizer)
{
    QMutexLocker lock(&thread_->shared->mutex);
    thread_->shared->authorizer = std::move(authorizer);
}

std::shared_ptr<DriveAuthorizer> DriveClient::authorizer() const
{
    return thread_->shared->currentAuthorizer();
}

namespace {

// Starts call on the worker's thread.
void post(DriveWorker* worker, std::shared_ptr<DriveCall> call)
{
    QMetaObject::invokeMethod(worker, [worker, call] { worker->run(call); }, Qt::QueuedConnection);
}

// A call whose answer is one JSON resource turned into T by parse.
template <class T>
std::shared_ptr<DriveCall> jsonCall(QByteArray verb, QUrl url, QObject* context, DriveDone<T> done,
                                    std::function<T(const QJsonObject&)> parse)
{
    auto call = std::make_shared<DriveCall>();
    call->verb = std::move(verb);
    call->url = std::move(url);
    QPointer<QObject> ctx(context);
    call->done = [ctx, done, parse](int, const QByteArray& body, const DriveError& error) {
        if (error) {
            deliver<T>(ctx, done, T{}, error);
            return;
        }
        DriveError parseError;
        const QJsonObject o = jsonOf(body, &parseError);
        deliver<T>(ctx, done, parseError ? T{} : parse(o), parseError);
    };
    return call;
}

} // namespace

void DriveClient::about(QObject* context, DriveDone<DriveAbout> done)
{
    post(worker_, jsonCall<DriveAbout>("GET", endpoints_.api(QStringLiteral("/drive/v2/about")), context, std::move(done),
                                       &DriveAbout::fromJson));
}

namespace {

// Fetches pages from token on, adding to acc, while paging is on.
template <class List>
void listPages(DriveWorker* worker, std::shared_ptr<DriveClientShared> shared,
               std::function<QUrl(const QString& token)> urlFor, QString token, List acc, int pages,
               QPointer<QObject> ctx, DriveDone<List> done)
{
    auto call = std::make_shared<DriveCall>();
    call->verb = "GET";
    call->url = urlFor(token);
    call->done = [=](int, const QByteArray& body, const DriveError& error) mutable {
        if (error) {
            deliver<List>(ctx, done, List{}, error);
            return;
        }
        DriveError parseError;
        const QJsonObject o = jsonOf(body, &parseError);
        if (parseError) {
            deliver<List>(ctx, done, List{}, parseError);
            return;
        }
        const List page = List::fromJson(o);
        // Taken, not copied: the items gathered so far are held only here, so
        // each page is appended once instead of copying every earlier one.
        List all = std::move(acc);
        all.items += page.items;
        all.nextPageToken = page.nextPageToken;
        if constexpr (std::is_same_v<List, DriveChangeList>)
            all.largestChangeId = page.largestChangeId;
        // A token the service repeats would loop for ever: stop there.
        const bool more = shared->autoPaging.load() && !page.nextPageToken.isEmpty() && page.nextPageToken != token
            && pages + 1 < shared->options.maxPages;
        if (!more) {
            if (shared->autoPaging.load())
                all.nextPageToken.clear();
            deliver<List>(ctx, done, all, DriveError::none());
            return;
        }
        listPages<List>(worker, shared, urlFor, page.nextPageToken, all, pages + 1, ctx, done);
    };
    worker->run(call);
}

} // namespace

void DriveClient::changesList(qint64 startChangeId, const QString& pageToken, int maxResults, QObject* context,
                              DriveDone<DriveChangeList> done)
{
    const DriveEndpoints ep = endpoints_;
    auto urlFor = [ep, startChangeId, maxResults](const QString& token) {
        QList<QPair<QString, QString>> p{{QStringLiteral("includeDeleted"), QStringLiteral("true")}};
        if (startChangeId > 0)
            p.append({QStringLiteral("startChangeId"), QString::number(startChangeId)});
        if (maxResults > 0)
            p.append({QStringLiteral("maxResults"), QString::number(maxResults)});
        if (!token.isEmpty())
            p.append({QStringLiteral("pageToken"), token});
        return withQuery(ep.api(QStringLiteral("/drive/v2/changes")), p);
    };
    DriveWorker* worker = worker_;
    auto shared = thread_->shared;
    QPointer<QObject> ctx(context);
    QMetaObject::invokeMethod(worker, [=] {
        listPages<DriveChangeList>(worker, shared, urlFor, pageToken, {}, 0, ctx, done);
    }, Qt::QueuedConnection);
}

void DriveClient::filesList(const DriveListParams& params, QObject* context, DriveDone<DriveFileList> done)
{
    const DriveEndpoints ep = endpoints_;
    auto urlFor = [ep, params](const QString& token) {
        QList<QPair<QString, QString>> p;
        if (!params.q.isNull())
            p.append({QStringLiteral("q"), params.q});
        if (params.maxResults > 0)
            p.append({QStringLiteral("maxResults"), QString::number(params.maxResults)});
        if (!token.isEmpty())
            p.append({QStringLiteral("pageToken"), token});
        return withQuery(ep.api(QStringLiteral("/drive/v2/files")), p);
    };
    DriveWorker* worker = worker_;
    auto shared = thread_->shared;
    QPointer<QObject> ctx(context);
    QMetaObject::invokeMethod(worker, [=] {
        listPages<DriveFileList>(worker, shared, urlFor, params.pageToken, {}, 0, ctx, done);
    }, Qt::QueuedConnection);
}

void DriveClient::filesGet(const QString& fileId, const QString& q, QObject* context, DriveDone<DriveFile> done)
{
    QList<QPair<QString, QString>> p;
    if (!q.isNull())
        p.append({QStringLiteral("q"), q});
    post(worker_, jsonCall<DriveFile>("GET", withQuery(endpoints_.api(QStringLiteral("/drive/v2/files/") + pathId(fileId)), p),
                                      context, std::move(done), &DriveFile::fromJson));
}

void DriveClient::filesInsert(const DriveFile& metadata, const DriveUpload* upload, const DriveWriteOptions& options,
                              QObject* context, DriveDone<DriveFile> done)
{
    const QString path = upload ? QStringLiteral("/upload/drive/v2/files") : QStringLiteral("/drive/v2/files");
    auto call = jsonCall<DriveFile>("POST", withQuery(endpoints_.api(path), writeParams(options, upload)), context,
                                    std::move(done), &DriveFile::fromJson);
    call->json = QJsonDocument(metadata.toInsertJson()).toJson(QJsonDocument::Compact);
    if (upload)
        call->upload = *upload;
    post(worker_, call);
}

void DriveClient::filesUpdate(const QString& fileId, const DriveFile& metadata, const DriveUpload* upload,
                              const DriveWriteOptions& options, QObject* context, DriveDone<DriveFile> done)
{
    const QString path = (upload ? QStringLiteral("/upload/drive/v2/files/") : QStringLiteral("/drive/v2/files/")) + pathId(fileId);
    auto call = jsonCall<DriveFile>("PUT", withQuery(endpoints_.api(path), writeParams(options, upload)), context,
                                    std::move(done), &DriveFile::fromJson);
    call->json = QJsonDocument(metadata.toInsertJson()).toJson(QJsonDocument::Compact);
    if (upload)
        call->upload = *upload;
    post(worker_, call);
}

void DriveClient::filesTouch(const QString& fileId, QObject* context, DriveDone<DriveFile> done)
{
    post(worker_, jsonCall<DriveFile>("POST", endpoints_.api(QStringLiteral("/drive/v2/files/%1/touch").arg(pathId(fileId))),
                                      context, std::move(done), &DriveFile::fromJson));
}

void DriveClient::filesTrash(const QString& fileId, QObject* context, DriveDone<DriveFile> done)
{
    post(worker_, jsonCall<DriveFile>("POST", endpoints_.api(QStringLiteral("/drive/v2/files/%1/trash").arg(pathId(fileId))),
                                      context, std::move(done), &DriveFile::fromJson));
}

void DriveClient::filesDelete(const QString& fileId, QObject* context, DriveDone<bool> done)
{
    auto call = std::make_shared<DriveCall>();
    call->verb = "DELETE";
    call->url = endpoints_.api(QStringLiteral("/drive/v2/files/") + pathId(fileId));
    QPointer<QObject> ctx(context);
    call->done = [ctx, done](int, const QByteArray&, const DriveError& error) { deliver<bool>(ctx, done, !error, error); };
    post(worker_, call);
}

void DriveClient::download(const QUrl& url, const QString& destPath, qint64 maxBytes, QObject* context,
                           DriveDone<QString> done)
{
    auto call = std::make_shared<DriveCall>();
    call->verb = "GET";
    call->url = url;
    call->downloadPath = destPath;
    call->maxBytes = maxBytes;
    QPointer<QObject> ctx(context);
    call->done = [ctx, done, destPath](int, const QByteArray&, const DriveError& error) {
        deliver<QString>(ctx, done, error ? QString() : destPath, error);
    };
    post(worker_, call);
}

void DriveClient::downloadData(const QUrl& url, qint64 maxBytes, QObject* context, DriveDone<QByteArray> done)
{
    auto call = std::make_shared<DriveCall>();
    call->verb = "GET";
    call->url = url;
    call->intoMemory = true;
    call->maxBytes = maxBytes;
    QPointer<QObject> ctx(context);
    call->done = [ctx, done](int, const QByteArray& body, const DriveError& error) {
        deliver<QByteArray>(ctx, done, error ? QByteArray() : body, error);
    };
    post(worker_, call);
}
