/*
 * Sends one message through libcurl's blocking easy interface and turns each way it can end into a
 * ServicePostAnswer. postServiceMessage checks the address, then sets up a transfer whose
 * callbacks write into a Sink and a Progress on its stack. writeAnswer collects the body up to the
 * size limit, and onProgress watches for a stop or a stall. Afterwards the callbacks' flags are
 * read before curl's own code, which would report such an ending only as a general write or
 * callback error.
 */
#include "evernote/client/ServicePost.h"

#include "platform/mail/CurlLibrary.h"
#include "platform/net/NetAddress.h"

#include <QUrl>

#include <algorithm>
#include <chrono>

namespace {

struct Sink {
    QByteArray* body;
    qint64 limit;
    bool tooLarge = false;
};

size_t writeAnswer(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // Tested before appending, so the body never grows past the limit: with a limit of 10 and 8
    // bytes held, a chunk of 2 is kept and one of 3 ends the transfer.
    if (qint64(sink->body->size()) + qint64(n) > sink->limit) {
        sink->tooLarge = true;
        return 0;   // a short write ends the transfer
    }
    sink->body->append(data, qsizetype(n));
    return n;
}

struct Progress {
    // Points into the caller's options, which outlive the blocking transfer. The function may be
    // empty, so onProgress tests it before the call.
    const std::function<bool()>* abortTest;
    int stallSeconds = 0;
    bool aborted = false;
    bool stalled = false;
    // No real byte count is -1, so the first callback counts as movement and starts the stall
    // clock afresh.
    curl_off_t down = -1;
    curl_off_t up = -1;
    std::chrono::steady_clock::time_point moved = std::chrono::steady_clock::now();
};

int onProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    auto* p = static_cast<Progress*>(user);
    if (*p->abortTest && (*p->abortTest)()) {
        p->aborted = true;
        return 1;
    }
    // A transfer that moves, however slowly, goes on; one with no byte
    // either way for stallSeconds is given up.
    const auto now = std::chrono::steady_clock::now();
    // A change in either count restarts the clock: with stallSeconds 120, a last byte at second
    // 100 means giving up at about second 220.
    if (dlnow != p->down || ulnow != p->up) {
        p->down = dlnow;
        p->up = ulnow;
        p->moved = now;
    } else if (now - p->moved >= std::chrono::seconds(p->stallSeconds)) {
        p->stalled = true;
        return 1;
    }
    return 0;
}

// Builds a fresh answer, so a partly received body is dropped and httpStatus stays 0 unless the
// caller of this function sets it.
ServicePostAnswer failed(ServicePostAnswer::Failure failure, const QString& error)
{
    ServicePostAnswer a;
    a.failure = failure;
    a.error = error;
    return a;
}

} // namespace

bool isLoopbackHost(const QString& host)
{
    return NetAddress::isLoopbackHost(host);
}

ServicePostAnswer postServiceMessage(const QString& url, const std::string& body,
                                     const ServicePostOptions& options)
{
    // Strict parsing refuses a malformed address instead of repairing it into one the caller did
    // not write.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return failed(ServicePostAnswer::Failure::BadAddress,
                      QStringLiteral("The note service's address is not valid: %1").arg(url));
    if (scheme == QLatin1String("http") && !isLoopbackHost(parsed.host()))
        return failed(ServicePostAnswer::Failure::BadAddress,
                      QStringLiteral("The note service must be reached over https: %1").arg(parsed.host()));

    QString loadError;
    const CurlLibrary* lib = CurlLibrary::get(&loadError);
    if (!lib)
        return failed(ServicePostAnswer::Failure::Library, loadError);
    const CurlLibrary& c = *lib;
    CURL* curl = c.easy_init();
    if (!curl)
        return failed(ServicePostAnswer::Failure::Library, QStringLiteral("The network library could not start a transfer."));

    ServicePostAnswer answer;
    // The sink appends straight into answer.body. answer, sink, progress and detail must all stay
    // in place until the handle is cleaned up, because curl holds pointers to them.
    Sink sink{&answer.body, options.maxAnswerBytes};
    // At least one second: with 0, the first callback that saw no new byte would already count as
    // a stall.
    Progress progress{&options.abortTest, std::max(1, options.stallSeconds)};
    char detail[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = c.slist_append(nullptr, "Content-Type: application/x-thrift");
    headers = c.slist_append(headers, "Accept: application/x-thrift");
    // A header name without a value takes out the Expect header curl may add to a larger POST, so
    // the body is not held back for an interim answer.
    headers = c.slist_append(headers, "Expect:");

    const QByteArray address = parsed.toEncoded();
    c.easy_setopt(curl, CURLOPT_URL, address.constData());
    c.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    c.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    c.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    c.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    c.easy_setopt(curl, CURLOPT_POST, 1L);
    // curl does not copy the body, so it must stay unchanged until easy_perform returns. The size
    // is given separately because a binary message may contain zero bytes.
    c.easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    c.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    c.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    c.easy_setopt(curl, CURLOPT_USERAGENT, "VelvetQuilo/1.0");
    c.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(options.connectTimeoutSeconds));
    // Keeps curl from using signals for its timeouts, which do not suit a call running outside the
    // main thread.
    c.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    c.easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeAnswer);
    c.easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // curl calls the progress function only when this is 0; without it neither a stop nor a stall
    // would be noticed.
    c.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    c.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    c.easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
    c.easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);

    const CURLcode code = c.easy_perform(curl);
    long status = 0;
    // The status must be read before the cleanup frees the handle. The header list is freed after
    // the handle that refers to it.
    c.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    c.easy_cleanup(curl);
    c.slist_free_all(headers);
    answer.httpStatus = status;

    if (progress.aborted)
        return failed(ServicePostAnswer::Failure::Aborted, QStringLiteral("The call to the note service was stopped."));
    if (progress.stalled)
        return failed(ServicePostAnswer::Failure::Transfer,
                      QStringLiteral("The note service could not be reached: nothing moved for %1 seconds.")
                          .arg(progress.stallSeconds));
    if (sink.tooLarge)
        return failed(ServicePostAnswer::Failure::TooLarge,
                      QStringLiteral("The note service's answer is larger than %1 bytes.").arg(options.maxAnswerBytes));
    if (code != CURLE_OK) {
        // curl does not fill the buffer for every error; when it is empty, the general text for
        // the code is used.
        const QString why = detail[0] ? QString::fromUtf8(detail) : QString::fromUtf8(c.easy_strerror(code));
        return failed(ServicePostAnswer::Failure::Transfer,
                      QStringLiteral("The note service could not be reached: %1").arg(why));
    }
    // Only 200 counts as an answer: a redirect, which is not followed, ends here too, as does
    // another success status such as 204. The status is put back because failed leaves it 0.
    if (status != 200) {
        ServicePostAnswer a = failed(ServicePostAnswer::Failure::HttpStatus,
                                     QStringLiteral("The note service answered with HTTP status %1.").arg(status));
        a.httpStatus = status;
        return a;
    }
    return answer;
}
