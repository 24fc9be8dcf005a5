// The Drive client against the fake Drive: every call, paging, escaping in
// practice, retries, time-outs, refreshes and the download bound.

#include "drive/client/DriveClient.h"
#include "drive/client/DriveTransport.h"

#include "DriveTestSupport.h"
#include "Eventually.h"

#include "drive/rules/DriveQueryStrings.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/httpclient/HttpClient.h"
#include "platform/httpclient/HttpClientBackend.h"

#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

namespace {

// The base brings the fake service, its endpoints, the sign-in, the keychain and the context
// object for answers; this class adds the client. A test usually starts a call with an Answer's
// take(), waits on that Answer, and only then reads its result or error and the requests the fake
// has recorded.
class DriveClientTest : public ::testing::Test, public DriveFixtureBase {
protected:
    void SetUp() override
    {
        // Without a running fake each later check would fail for the wrong reason, so the set-up
        // stops here.
        ASSERT_TRUE(fake->running());
        signIn();
        makeClient({});
    }
    // Replaces the client with one fit for tests: repeats wait from a base of 5 ms, and a time-out
    // of exactly 60000 becomes 5000. Any other time-out is kept, so a test that needs a long one
    // must ask for something else, such as 59000.
    void makeClient(DriveClientOptions options)
    {
        options.backoffBaseMs = 5;
        if (options.timeoutMs == 60000)
            options.timeoutMs = 5000;
        // The old client goes before the new one is built. The assignment alone would build the
        // new one first and have both alive for a moment.
        client.reset();
        client = std::make_unique<DriveClient>(endpoints(), std::make_shared<SessionAuthorizer>(endpoints().tokenUrl), options);
    }
    template <class T>
    void wait(const Answer<T>& a)
    {
        // ASSERT leaves only this function, not the test. After a time-out the test runs on with
        // an unanswered Answer, so its own checks must still fail in that case.
        ASSERT_EVENTUALLY(a.done());
    }
    DriveFile insertText(const QString& title, const QByteArray& bytes, const QString& parent = {})
    {
        DriveFile meta;
        meta.title = title;
        meta.mimeType = "text/plain";
        if (!parent.isEmpty())
            meta.parents = {parent};
        DriveUpload up{{}, bytes, "text/plain"};
        Answer<DriveFile> a;
        client->filesInsert(meta, &up, {}, &context, a.take());
        EXPECT_EVENTUALLY_DONE(a);
        return a.result;
    }
    static void EXPECT_EVENTUALLY_DONE(const Answer<DriveFile>& a)
    {
        (void)QTest::qWaitFor([&] { return a.done(); }, kEventuallyMs);
        EXPECT_TRUE(a.done());
        EXPECT_FALSE(a.error) << a.error.toString().toStdString();
    }
    // Counts the requests with exactly this path since the fake's list was last cleared, repeats
    // by the client included. A request to /drive/v2/files/ID doesn't count towards
    // /drive/v2/files, nor does one to the upload path.
    int requestsTo(const QString& path) const
    {
        int n = 0;
        for (const FakeDriveRequest& r : fake->requests())
            n += r.path == path;
        return n;
    }

    std::unique_ptr<DriveClient> client;
};

} // namespace

// One chain of calls on the same file, where each step builds on the one before: the folder's id
// becomes the parent, the inserted id is renamed, revised, touched, trashed and deleted. The
// change log at the end is checked against that order, so adding or moving a step can alter the
// numbers there.
TEST_F(DriveClientTest, EveryCallAgainstTheFake)
{
    Answer<DriveAbout> about;
    client->about(&context, about.take());
    wait(about);
    ASSERT_FALSE(about.error) << about.error.toString().toStdString();
    EXPECT_EQ(about.result.emailAddress, "user@example.test");

    // A folder has no content, so no upload is passed. The request then carries metadata alone and
    // not even an uploadType, which the check for empty params relies on.
    DriveFile folderMeta;
    folderMeta.title = "Work";
    folderMeta.mimeType = kDriveFolderMimeType;
    Answer<DriveFile> folder;
    // The update's options are not sent with an insert (it does not declare them).
    client->filesInsert(folderMeta, nullptr, {false, true, true, 1}, &context, folder.take());
    wait(folder);
    ASSERT_FALSE(folder.error) << folder.error.toString().toStdString();
    EXPECT_EQ(folder.result.mimeType, kDriveFolderMimeType);
    // last() is the request meant here only because the call before it has ended and no other is
    // under way.
    EXPECT_TRUE(fake->requests().last().params.isEmpty());

    // A streamed upload from a file; the service stamps its time.
    QTemporaryDir dir;
    const QString path = dir.filePath("note.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("milk and honey");
    // Closing writes out what QFile still buffers; the client is given just the path and would
    // otherwise read a short or empty file.
    f.close();
    DriveFile meta;
    meta.title = "Shopping";
    meta.description = "list";
    meta.mimeType = "text/plain";
    meta.parents = {folder.result.id};
    // A date given on purpose to see it ignored: an insert doesn't take it, and the check below
    // expects a different time in the answer.
    meta.modifiedDate = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    // The content comes from the path here, with the bytes left empty. The update further down
    // does the reverse and hands over the bytes with an empty path.
    DriveUpload up{path, {}, "text/plain"};
    Answer<DriveFile> inserted;
    client->filesInsert(meta, &up, {false, true, true, -1}, &context, inserted.take());
    wait(inserted);
    ASSERT_FALSE(inserted.error) << inserted.error.toString().toStdString();
    EXPECT_NE(inserted.result.modifiedDate, meta.modifiedDate);
    // Several options are switched on for this insert, yet uploadType must be the sole parameter.
    EXPECT_EQ(fake->requests().last().params.keys(), QStringList{"uploadType"});
    EXPECT_EQ(inserted.result.parents, QStringList{folder.result.id});
    EXPECT_EQ(fake->file(inserted.result.id)->content, "milk and honey");
    EXPECT_FALSE(inserted.result.downloadUrl.isEmpty());

    Answer<DriveFile> got;
    client->filesGet(inserted.result.id, &context, got.take());
    wait(got);
    EXPECT_EQ(got.result.title, "Shopping");
    EXPECT_TRUE(fake->requests().last().params.isEmpty());

    Answer<DriveFileList> listed;
    client->filesList({DriveQuery::childrenOf(folder.result.id), 0, {}}, &context, listed.take());
    wait(listed);
    ASSERT_EQ(listed.result.items.size(), 1);
    EXPECT_EQ(listed.result.items[0].id, inserted.result.id);

    Answer<DriveFile> renamed;
    // Starts from the file as the service returned it, so the update sends the other fields with
    // their present values and changes the title alone.
    DriveFile rename = got.result;
    rename.title = "Groceries";
    client->filesUpdate(rename.id, rename, nullptr, {false, false, false, 0}, &context, renamed.take());
    wait(renamed);
    EXPECT_EQ(renamed.result.title, "Groceries");

    DriveUpload newContent{{}, "bread", "text/plain"};
    Answer<DriveFile> revised;
    // An update takes the modification time given with setModifiedDate; convert is never sent to it.
    rename.modifiedDate = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    client->filesUpdate(rename.id, rename, &newContent, {true, true, true, 1}, &context, revised.take());
    wait(revised);
    ASSERT_FALSE(revised.error) << revised.error.toString().toStdString();
    EXPECT_EQ(fake->file(rename.id)->content, "bread");
    // The insert made the first revision and "bread" the second. The rename in between had no
    // content and adds none.
    EXPECT_EQ(fake->file(rename.id)->revisions, 2);
    EXPECT_EQ(revised.result.modifiedDate, rename.modifiedDate);
    EXPECT_TRUE(revised.result.lastViewedByMeDate.isValid());
    EXPECT_FALSE(fake->requests().last().params.contains("convert"));

    // The fake's clock is set, not waited for: 100 seconds past the file's present time. The
    // touched time can then be compared exactly, with no dependence on how fast the test runs.
    const QDateTime before = fake->file(rename.id)->modifiedDate;
    fake->setNow(before.addSecs(100));
    Answer<DriveFile> touched;
    client->filesTouch(rename.id, &context, touched.take());
    wait(touched);
    EXPECT_EQ(touched.result.modifiedDate, before.addSecs(100));

    Answer<QString> downloaded;
    // The answer is the path of the written file, which is opened below. The bound of 1000 is far
    // above the five bytes of "bread"; DownloadsAreBounded covers the limit itself.
    client->download(QUrl(touched.result.downloadUrl), dir.filePath("down.txt"), 1000, &context, downloaded.take());
    wait(downloaded);
    ASSERT_FALSE(downloaded.error) << downloaded.error.toString().toStdString();
    QFile d(downloaded.result);
    ASSERT_TRUE(d.open(QIODevice::ReadOnly));
    EXPECT_EQ(d.readAll(), "bread");
    Answer<QByteArray> inMemory;
    client->downloadData(QUrl(touched.result.downloadUrl), 1000, &context, inMemory.take());
    wait(inMemory);
    ASSERT_FALSE(inMemory.error) << inMemory.error.toString().toStdString();
    EXPECT_EQ(inMemory.result, "bread");

    Answer<DriveFile> trashed;
    // Trashing marks the file and answers with it, so it still exists for the delete that follows.
    // After the delete the fake no longer finds it, and getting it gives 404.
    client->filesTrash(rename.id, &context, trashed.take());
    wait(trashed);
    EXPECT_TRUE(trashed.result.trashed);

    Answer<bool> deleted;
    client->filesDelete(rename.id, &context, deleted.take());
    wait(deleted);
    EXPECT_TRUE(deleted.result);
    EXPECT_FALSE(fake->file(rename.id));

    Answer<DriveFile> gone;
    client->filesGet(rename.id, &context, gone.take());
    wait(gone);
    EXPECT_EQ(gone.error.httpStatus, 404);
    EXPECT_EQ(gone.error.reason, "notFound");

    // The change log: rising ids, the deletion as a deleted change.
    Answer<DriveChangeList> changes;
    client->changesList(0, {}, 0, &context, changes.take());
    wait(changes);
    ASSERT_FALSE(changes.error) << changes.error.toString().toStdString();
    // Seven steps changed something: two inserts, the rename, the new content, the touch, the
    // trashing and the deletion. The reads and downloads in between are not counted on to leave a
    // change.
    ASSERT_GE(changes.result.items.size(), 7);
    // Strictly rising, so a repeated id fails as well as one out of order.
    for (qsizetype i = 1; i < changes.result.items.size(); ++i)
        EXPECT_GT(changes.result.items[i].id, changes.result.items[i - 1].id);
    EXPECT_TRUE(changes.result.items.last().deleted);
    EXPECT_EQ(changes.result.items.last().fileId, rename.id);
    EXPECT_EQ(changes.result.largestChangeId, fake->largestChangeId());
}

TEST_F(DriveClientTest, PagingFollowsTokensOnlyWhenSwitchedOn)
{
    for (int i = 0; i < 25; ++i)
        fake->addFile({{}, QStringLiteral("f%1").arg(i), {}, "text/plain", false, {}, {}, {"root"}, "x", {}, 0});
    // The fake gives at most 10 items a page although 1000 are asked for, so the client has to go
    // by the token and not by the size it wanted. The 25 files make pages of 10, 10 and 5: three
    // requests.
    fake->setPageCap(10);
    fake->clearRequests();

    Answer<DriveFileList> all;
    client->filesList({"trashed=false", 1000, {}}, &context, all.take());
    wait(all);
    EXPECT_EQ(all.result.items.size(), 25);
    // The joined answer must not keep a token from an inner page, or a caller would fetch the same
    // items again.
    EXPECT_TRUE(all.result.nextPageToken.isEmpty());
    EXPECT_EQ(requestsTo("/drive/v2/files"), 3);

    client->setAutoPaging(false);
    Answer<DriveFileList> first;
    client->filesList({"trashed=false", 1000, {}}, &context, first.take());
    wait(first);
    EXPECT_EQ(first.result.items.size(), 10);
    ASSERT_FALSE(first.result.nextPageToken.isEmpty());
    Answer<DriveFileList> second;
    // With paging off, going on is the caller's part: the same query with the token from the first
    // page. That page held f0 to f9, so this one starts at f10.
    client->filesList({"trashed=false", 1000, first.result.nextPageToken}, &context, second.take());
    wait(second);
    EXPECT_EQ(second.result.items.first().title, "f10");
}

TEST_F(DriveClientTest, TheFirstChangePageTellsTheLargestChangeIdInOneRequest)
{
    for (int i = 0; i < 25; ++i)
        fake->addFile({{}, QStringLiteral("f%1").arg(i), {}, "text/plain", false, {}, {}, {"root"}, "x", {}, 0});
    fake->clearRequests();
    // Run with paging on and off, since the first page must stay a single request even when the
    // client would otherwise follow tokens.
    for (const bool paging : {true, false}) {
        client->setAutoPaging(paging);
        Answer<DriveChangeList> first;
        client->changesFirstPage(1, 1, &context, first.take());
        wait(first);
        ASSERT_FALSE(first.error) << first.error.toString().toStdString();
        EXPECT_EQ(first.result.largestChangeId, fake->largestChangeId());
        EXPECT_EQ(first.result.items.size(), 1);
        // A token is there, so more pages were waiting, and still the largest id above was already
        // that of the whole log.
        EXPECT_FALSE(first.result.nextPageToken.isEmpty());
    }
    // One request for each of the two passes.
    EXPECT_EQ(requestsTo("/drive/v2/changes"), 2);
    // The whole feed, an item a page, ends at the same id.
    client->setAutoPaging(true);
    Answer<DriveChangeList> all;
    client->changesList(1, {}, 1, &context, all.take());
    wait(all);
    EXPECT_EQ(all.result.largestChangeId, fake->largestChangeId());
    // One item a page means one request for each item, on top of the two from the loop.
    EXPECT_EQ(requestsTo("/drive/v2/changes"), 2 + all.result.items.size());
}

TEST_F(DriveClientTest, QuotedTitlesAreMatchedLiterally)
{
    // Put between quotes as it is, this title would close the string after x and add conditions of
    // its own. Files titled x and y and a trashed one exist for that reason: if the quoting broke,
    // they would show up as extra items, while a literal match gives exactly one.
    const QString hostile = "x' or trashed=true or title='y";
    for (const QString& t : {QStringLiteral("O'Brien"), QStringLiteral("a\\b"), hostile, QStringLiteral("y"), QStringLiteral("x")})
        fake->addFile({{}, t, {}, kDriveDocumentMimeType, false, {}, {}, {"root"}, {}, {}, 0});
    fake->addFile({{}, "old", {}, kDriveDocumentMimeType, true, {}, {}, {"root"}, {}, {}, 0});

    for (const QString& t : {QStringLiteral("O'Brien"), QStringLiteral("a\\b"), hostile}) {
        Answer<DriveFileList> a;
        client->filesList({DriveQuery::titleSearch(t, false, kDriveDocumentMimeType, QString()), 0, {}}, &context, a.take());
        wait(a);
        ASSERT_FALSE(a.error) << a.error.toString().toStdString();
        ASSERT_EQ(a.result.items.size(), 1) << t.toStdString();
        EXPECT_EQ(a.result.items[0].title, t);
    }
    // Unescaped, the last one would have been a wider query: the fake reads "or".
    Answer<DriveFileList> wide;
    // Builds the query by hand without escaping to show that the checks above mean something. At
    // least x and y match now; with a fake that didn't understand "or", the escaped search would
    // have passed either way.
    client->filesList({"title = '" + hostile + "' and trashed=false", 0, {}}, &context, wide.take());
    wait(wide);
    EXPECT_GT(wide.result.items.size(), 1);
}

TEST_F(DriveClientTest, RetryTable)
{
    // Each row gives the fault, how often it strikes and what should come of it. For a repeated
    // fault the requests are the strikes plus the one that succeeds: 2 + 1 = 3 for the first row.
    // A fault that isn't repeated leaves one request and its own status. The 403 rows show that
    // the reason decides, not the status.
    struct Case {
        const char* name;
        int status;
        const char* reason;
        int times;
        bool retry;
        int expectedStatus;   // 0: success
        int expectedRequests;
    } cases[] = {
        {"500 twice then 200", 500, "backendError", 2, true, 0, 3},
        {"rate-limit 403 then 200", 403, "rateLimitExceeded", 1, true, 0, 2},
        {"user rate-limit 403 then 200", 403, "userRateLimitExceeded", 1, true, 0, 2},
        {"429 then 200", 429, "rateLimitExceeded", 1, true, 0, 2},
        {"storage quota 403 not repeated", 403, "storageQuotaExceeded", 1, true, 403, 1},
        {"400 not repeated", 400, "invalid", 1, true, 400, 1},
        {"404 not repeated", 404, "notFound", 1, true, 404, 1},
        {"500 with retry off", 500, "backendError", 1, false, 500, 1},
    };
    for (const Case& c : cases) {
        DriveClientOptions o;
        o.retry = c.retry;
        makeClient(o);
        fake->clearRequests();
        fake->addFault({"GET", "/drive/v2/about", 1, c.times, c.status, c.reason, false});
        Answer<DriveAbout> a;
        client->about(&context, a.take());
        wait(a);
        // Repeats stay inside the client: however many requests were made, the caller is answered
        // once.
        EXPECT_EQ(a.calls, 1) << c.name;
        EXPECT_EQ(a.error.httpStatus, c.expectedStatus) << c.name;
        if (c.expectedStatus) {
            // For an error from the service the code is the HTTP status itself, unlike the
            // client's own codes such as kTimedOutCode.
            EXPECT_EQ(a.error.code, c.expectedStatus) << c.name;
            EXPECT_EQ(a.error.reason, c.reason) << c.name;
        } else {
            EXPECT_EQ(a.result.emailAddress, "user@example.test") << c.name;
        }
        EXPECT_EQ(requestsTo("/drive/v2/about"), c.expectedRequests) << c.name;
        // A fresh fake for the next case, so no fault carries over.
        client.reset();
        // The client was dropped first so that it doesn't outlive the fake it talks to. The new
        // fake knows neither the client's id nor a sign-in, so both are set up again, and the next
        // pass makes a client for its endpoints. After the last pass there is no client, so code
        // added behind the loop must make one.
        fake = std::make_unique<FakeDrive>();
        fake->setClient("test-client.apps", "test-secret");
        signIn();
    }
}

TEST_F(DriveClientTest, AHungAnswerTimesOut)
{
    DriveClientOptions o;
    // Short to keep the test quick, and not the one value that makeClient replaces.
    o.timeoutMs = 300;
    makeClient(o);
    // The last flag makes the fake leave the request unanswered. It strikes once, so a repeated
    // request would have succeeded: the error below shows that the time-out ended the call.
    fake->addFault({"GET", "/drive/v2/about", 1, 1, 0, {}, true});
    Answer<DriveAbout> a;
    client->about(&context, a.take());
    wait(a);
    EXPECT_EQ(a.error.domain, kUrlLoadingErrorDomain);
    EXPECT_EQ(a.error.code, kTimedOutCode);
}

TEST_F(DriveClientTest, A401RefreshesOnceAndRepeats)
{
    const QString oldToken = GoogleSession::sharedSession()->authorizer().value("access_token").toString();
    // The tokens expire on the service only. The client still thinks its token is good, sends it,
    // gets a 401, refreshes and sends the request again, which makes two requests and one refresh.
    fake->expireAccessTokens();
    Answer<DriveAbout> a;
    client->about(&context, a.take());
    wait(a);
    ASSERT_FALSE(a.error) << a.error.toString().toStdString();
    EXPECT_EQ(fake->refreshGrants(), 1);
    EXPECT_EQ(requestsTo("/drive/v2/about"), 2);
    // Read from the keychain and not from the session, because a refreshed sign-in must be stored
    // as well to outlast the program. The lambda is there since read() fills a buffer through a
    // pointer.
    const QJsonObject stored = QJsonDocument::fromJson([&] {
                                   QByteArray b;
                                   keychain->read(kGoogleKeychainItemName, &b);
                                   return b;
                               }()).object();
    EXPECT_NE(stored.value("access_token").toString(), oldToken);
    EXPECT_TRUE(stored.contains("expiry"));
    // The stored sign-in is written anew after a refresh, and the address in it has to survive
    // that.
    EXPECT_EQ(stored.value("email").toString(), "user@example.test");
}

TEST_F(DriveClientTest, AnExpiredTokenIsRefreshedBeforeTheRequest)
{
    fake->expireAccessTokens();
    // This time the client can tell from the stored expiry, ten seconds past, that the token is of
    // no use. It refreshes first and needs one request, where the test above needs two.
    signIn(QDateTime::currentDateTimeUtc().addSecs(-10));
    fake->expireAccessTokens();   // the fresh token is expired on the service too
    // Starts the count afresh, so that just the requests of the call below are seen.
    fake->clearRequests();
    Answer<DriveAbout> a;
    client->about(&context, a.take());
    wait(a);
    ASSERT_FALSE(a.error) << a.error.toString().toStdString();
    EXPECT_EQ(fake->refreshGrants(), 1);
    EXPECT_EQ(requestsTo("/drive/v2/about"), 1);
}

// Whether a call refreshes first follows the installed sign-in's expiry,
// and a refreshed sign-in's new expiry holds for the calls after it.
TEST_F(DriveClientTest, TheExpiryDecidesARefreshBeforeTheRequest)
{
    // The grants are those for both calls of a case together. A token with 30 or 59 seconds left
    // is refreshed already and one with 120 is not, so the client's margin lies somewhere between.
    // An unknown expiry causes no refresh.
    const struct {
        qint64 expiresInSecs;   // 0: unknown
        int grants;
    } cases[] = {{-10, 1}, {30, 1}, {59, 1}, {120, 0}, {7200, 0}, {0, 0}};
    for (const auto& c : cases) {
        signIn(c.expiresInSecs ? QDateTime::currentDateTimeUtc().addSecs(c.expiresInSecs) : QDateTime());
        // The fake's counter runs on through the cases, so each is measured from its own start.
        const int before = fake->refreshGrants();
        // The second call must use the sign-in refreshed by the first. If the new expiry were
        // lost, a case such as -10 would count two refreshes and not one.
        for (int call = 0; call < 2; ++call) {
            Answer<DriveAbout> a;
            client->about(&context, a.take());
            wait(a);
            ASSERT_FALSE(a.error) << a.error.toString().toStdString();
        }
        EXPECT_EQ(fake->refreshGrants() - before, c.grants) << c.expiresInSecs;
    }
}

TEST_F(DriveClientTest, ARefusedRefreshSignsOutAndMarksTheSignInExpired)
{
    fake->expireAccessTokens();
    // Both halves are needed: the expired access token forces a refresh, and the revoked refresh
    // token makes that refresh fail.
    fake->revokeRefreshTokens();
    Answer<DriveAbout> a;
    client->about(&context, a.take());
    wait(a);
    // The caller gets the failure as a 401 that counts as an authentication failure, and the
    // session has signed itself out by then.
    EXPECT_EQ(a.error.httpStatus, 401);
    EXPECT_TRUE(a.error.isAuthFailure());
    EXPECT_FALSE(GoogleSession::sharedSession()->isAuthenticated());
    // No token is kept; only the mark that it expired, for the sign-in screen.
    EXPECT_TRUE(GoogleSession::sharedSession()->signInExpired());
    QByteArray kept;
    ASSERT_TRUE(keychain->read(kGoogleKeychainItemName, &kept));
    // The keychain item itself stays, as it holds the mark. Looking for just "token" covers
    // access_token and refresh_token in one check.
    EXPECT_FALSE(kept.contains("token")) << kept.toStdString();
}

TEST_F(DriveClientTest, DownloadsAreBounded)
{
    // 100 bytes against a bound of 10 in the first two downloads, and against a bound of exactly
    // 100 in the last.
    const QString id = fake->addFile({{}, "big", {}, "text/plain", false, {}, {}, {"root"}, QByteArray(100, 'x'), {}, 0});
    Answer<DriveFile> meta;
    client->filesGet(id, &context, meta.take());
    wait(meta);
    QTemporaryDir dir;
    Answer<QString> a;
    client->download(QUrl(meta.result.downloadUrl), dir.filePath("big.txt"), 10, &context, a.take());
    wait(a);
    EXPECT_EQ(a.error.code, kTooLargeCode);
    EXPECT_FALSE(QFile::exists(dir.filePath("big.txt")));
    // Nothing may be left behind by a refused download, neither under the final name nor under the
    // .part name beside it.
    EXPECT_FALSE(QFile::exists(dir.filePath("big.txt.part")));

    Answer<QByteArray> inMemory;
    client->downloadData(QUrl(meta.result.downloadUrl), 10, &context, inMemory.take());
    wait(inMemory);
    EXPECT_EQ(inMemory.error.code, kTooLargeCode);
    EXPECT_TRUE(inMemory.result.isEmpty());
    Answer<QByteArray> exact;
    // The bound is inclusive: 100 bytes with a bound of 100 are delivered whole.
    client->downloadData(QUrl(meta.result.downloadUrl), 100, &context, exact.take());
    wait(exact);
    EXPECT_FALSE(exact.error);
    EXPECT_EQ(exact.result, QByteArray(100, 'x'));
}

TEST_F(DriveClientTest, OnlyHttpsOrLoopbackIsSpokenTo)
{
    // Plain http is allowed to the machine itself, over IPv4 and IPv6, which is also how these
    // tests reach the fake. The loopback address alone isn't enough: with ftp it is refused.
    EXPECT_TRUE(isAllowedDriveUrl(QUrl("https://www.googleapis.com")));
    EXPECT_TRUE(isAllowedDriveUrl(QUrl("http://127.0.0.1:8080")));
    EXPECT_TRUE(isAllowedDriveUrl(QUrl("http://[::1]:8080")));
    EXPECT_FALSE(isAllowedDriveUrl(QUrl("http://drive.example.test")));
    EXPECT_FALSE(isAllowedDriveUrl(QUrl("ftp://127.0.0.1")));

    DriveEndpoints plain = endpoints();
    // Only the API address changes, and the test uses a client of its own so that the fixture's
    // stays usable. The refusal comes through the callback like any other error.
    plain.apiBase = QUrl("http://drive.example.test");
    DriveClient insecure(plain, std::make_shared<SessionAuthorizer>(plain.tokenUrl));
    Answer<DriveAbout> a;
    insecure.about(&context, a.take());
    wait(a);
    EXPECT_EQ(a.error.code, kBadAddressCode);
}

TEST_F(DriveClientTest, NoAnswerReachesAContextThatIsGone)
{
    // The context is alive when the call starts and gone before its answer is handled. The counter
    // is a local of the test and outlives both, so even a wrongly delivered answer would be
    // counted cleanly.
    auto gone = std::make_unique<QObject>();
    int calls = 0;
    client->about(gone.get(), [&calls](const DriveAbout&, const DriveError&) { ++calls; });
    gone.reset();
    Answer<DriveAbout> later;
    // A second call through the same client gives the first one time to be answered, and the short
    // wait after it catches a late delivery. Without them a count of 0 would prove nothing.
    client->about(&context, later.take());
    wait(later);
    QTest::qWait(50);
    EXPECT_EQ(calls, 0);
}

TEST_F(DriveClientTest, AfterLogoutRequestsCarryNoToken)
{
    // Logging out takes the authorizer away but doesn't stop the client: the request still goes
    // out, with no Authorization header, and the service's 401 reaches the caller. With no sign-in
    // left there is nothing to refresh, hence no refresh grant.
    GoogleSession::sharedSession()->logout();
    EXPECT_FALSE(GoogleSession::sharedSession()->hasAuthorizer());
    Answer<DriveAbout> a;
    client->about(&context, a.take());
    wait(a);
    EXPECT_EQ(a.error.httpStatus, 401);
    EXPECT_TRUE(fake->requests().last().authorization.isEmpty());
    EXPECT_EQ(fake->refreshGrants(), 0);

    // A stored sign-in is installed again by the next check, as after a launch.
    signIn();
    // Drops the session object with all it holds in memory, so that the new one can get its
    // sign-in only from the keychain item named below.
    GoogleSession::resetShared();
    GoogleSession::setSharedSessionID("test-client.apps", "test-secret", kGoogleKeychainItemName);
    ASSERT_TRUE(GoogleSession::sharedSession()->isAuthenticated());
    Answer<DriveAbout> b;
    client->about(&context, b.take());
    wait(b);
    EXPECT_FALSE(b.error) << b.error.toString().toStdString();
}

TEST_F(DriveClientTest, AFullDriveRefusesUploadsWithItsReason)
{
    // The quota is 8 bytes and the upload has 21, so the service refuses it.
    fake->setQuotaBytesTotal(8);
    fake->clearRequests();
    DriveFile meta;
    meta.title = "big";
    DriveUpload up{{}, "more than eight bytes", "text/plain"};
    Answer<DriveFile> a;
    client->filesInsert(meta, &up, {}, &context, a.take());
    wait(a);
    EXPECT_EQ(a.error.httpStatus, 403);
    EXPECT_EQ(a.error.reason, "storageQuotaExceeded");
    EXPECT_FALSE(a.error.isRetryable());
    EXPECT_FALSE(a.error.isAuthFailure());
    // A 403 can also mean a rate limit, which is repeated. This reason says that repeating won't
    // help, so there must be exactly one request.
    EXPECT_EQ(requestsTo("/upload/drive/v2/files"), 1);

    Answer<DriveAbout> about;
    client->about(&context, about.take());
    wait(about);
    EXPECT_EQ(about.result.quotaBytesTotal, 8);
}

namespace {

// Calls made on a thread other than the main one run on that thread.
class CallerThread {
public:
    // The context object belongs to the new thread from here on, so calls queued to it run there
    // in that thread's event loop.
    CallerThread()
    {
        thread_.start();
        context_.moveToThread(&thread_);
    }
    // The loop has to end before the members go. quit() doesn't interrupt a function that is
    // running, so wait() lasts until a blocked one returns: a test must see to it that its calls
    // end.
    ~CallerThread()
    {
        thread_.quit();
        thread_.wait();
    }
    // Runs f on the thread (where it may block) and returns at once. The call
    // is made and queued under a lock the thread takes before it reads the
    // call, so the hand-over is seen by race checkers, which cannot see Qt's
    // queue (a static lock: reaching a member would read the call first).
    void post(std::function<void()> f)
    {
        std::lock_guard lock(handOver_);
        QMetaObject::invokeMethod(
            &context_,
            [f = std::move(f)] {
                { std::lock_guard taken(handOver_); }
                // Runs after the lock is released. f may block for long, and holding the static
                // lock meanwhile would stop every other post().
                f();
            },
            Qt::QueuedConnection);
    }
    // Passed as the context of a client call made on this thread, so that the call's answer
    // belongs to the thread as well.
    QObject* context() { return &context_; }

private:
    static inline std::mutex handOver_;
    QThread thread_;
    QObject context_;
};

// Answers every connection with fixed bytes, then closes it.
class RawAnswerServer {
public:
    // Listens on a free port that the system picks, so several servers can exist at once; base()
    // asks for that port afterwards.
    explicit RawAnswerServer(QByteArray answer)
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this, answer] {
            // One signal may stand for more than one waiting connection, so the queue is emptied
            // each time.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [s, answer] {
                    // The request is read and thrown away. The answer goes out on the first bytes
                    // that arrive, whatever was asked.
                    s->readAll();
                    s->write(answer);
                    // Closes only after the written bytes have been sent, so the client sees the
                    // whole fixed answer and then the end of the connection. The case of a cut
                    // body depends on that end.
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort())); }

private:
    QTcpServer server_;
};

} // namespace

TEST_F(DriveClientTest, AnotherThreadEndsACallThatBlocksItsCaller)
{
    DriveClientOptions o;
    o.timeoutMs = 59000;   // only the abort can end the call in time
    makeClient(o);
    fake->addFault({"GET", "/drive/v2/about", 1, 1, 0, {}, true});
    CallerThread caller;
    // Written on the caller's thread and read on this one, hence atomic.
    std::atomic<int> calls{0};
    std::atomic<int> code{0};
    caller.post([&] {
        client->about(caller.context(), [&](const DriveAbout&, const DriveError& e) {
            // The code is stored before the counter goes up. Whoever sees calls at 1 can therefore
            // rely on the code being set.
            code = e.code;
            ++calls;
        });
    });
    // An abort before the call started leaves it running: repeat until it ends.
    ASSERT_EVENTUALLY((client->abortCalls(), calls.load() == 1));
    // Cancelled and not timed out: the abort from this thread ended the call, not the client's own
    // limit.
    EXPECT_EQ(code.load(), kCancelledCode);
    // The client goes on working.
    Answer<DriveAbout> later;
    client->about(&context, later.take());
    wait(later);
    EXPECT_FALSE(later.error) << later.error.toString().toStdString();
}

TEST_F(DriveClientTest, CallsFromEitherThreadShareOneKeptConnection)
{
    CallerThread caller;
    std::atomic<int> calls{0};
    std::atomic<int> failures{0};
    for (int i = 0; i < 10; ++i) {
        Answer<DriveAbout> a;
        client->about(&context, a.take());
        wait(a);
        EXPECT_FALSE(a.error);
        caller.post([&] {
            client->about(caller.context(), [&](const DriveAbout&, const DriveError& e) {
                failures += e.isError();
                ++calls;
            });
        });
        // Waits for the other thread's call before the next round. The calls so never overlap, and
        // a single connection can serve them all; two at the same time might need a second one.
        ASSERT_EVENTUALLY(calls.load() == i + 1);
    }
    EXPECT_EQ(failures.load(), 0);
    // Twenty calls, ten from each thread, over one connection.
    EXPECT_EQ(client->connectionsOpened(), 1);
}

TEST_F(DriveClientTest, WithoutTheNetworkModuleCallsFailClearly)
{
    // Takes the network module away for the whole process, so it must be put back before the test
    // ends. The client is made anew after that, to start without the module.
    HttpClientModule::replaceForTesting(nullptr);
    makeClient({});
    const int before = fake->requests().size();
    Answer<DriveAbout> a;
    client->about(&context, a.take());
    wait(a);
    // Restored ahead of the checks. It is reached even if the wait above fails, since that ASSERT
    // leaves only wait().
    HttpClientModule::restore();
    EXPECT_EQ(a.error.code, kCannotConnectCode);
    EXPECT_EQ(a.error.reason, "noNetworkModule");
    EXPECT_FALSE(a.error.message.isEmpty());
    // The call failed before anything was sent: the fake has seen no new request.
    EXPECT_EQ(fake->requests().size(), before);
}

TEST_F(DriveClientTest, BrokenAnswersAreErrors)
{
    // The codes tell the failures apart. A complete 200 answer that isn't JSON counts as 502,
    // while a body that ends before its announced 200 bytes, or bytes that aren't HTTP at all,
    // count as a failed connection. The last body is a valid JSON string of the bound's length
    // plus its two quotes, hence the + 2, so its size is the one thing to object to.
    struct Case {
        const char* name;
        QByteArray answer;
        int code;
    } cases[] = {
        {"not json", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nnot json!", 502},
        {"cut body", "HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n{\"kind\":\"drive#about\"", kCannotConnectCode},
        {"garbage", "\x01\x02 nonsense\r\n\r\n", kCannotConnectCode},
        {"above the answers' bound",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
             + QByteArray::number(kMaxDriveAnswerBytes + 2) + "\r\n\r\n\"" + QByteArray(kMaxDriveAnswerBytes, 'x') + "\"",
         kTooLargeCode},
    };
    for (const Case& c : cases) {
        RawAnswerServer server(c.answer);
        // Only the API address points at the raw server; the other endpoints, the token address
        // among them, remain those of the fake.
        DriveEndpoints ep = endpoints();
        ep.apiBase = server.base();
        DriveClient broken(ep, std::make_shared<SessionAuthorizer>(ep.tokenUrl));
        Answer<DriveAbout> a;
        broken.about(&context, a.take());
        wait(a);
        EXPECT_EQ(a.error.code, c.code) << c.name;
        // A broken answer must lead to one callback, not to none and not to an error followed by a
        // result.
        EXPECT_EQ(a.calls, 1) << c.name;
    }
}

TEST_F(DriveClientTest, RedirectsStayOnSafeAddresses)
{
    // The first two targets end in the same code as a direct call to such an address: a redirect
    // gets no way around the rule. The 401 in the third can only come from the fake, which shows
    // that the redirect was followed.
    struct Case {
        const char* name;
        QByteArray location;
        int code;
    } cases[] = {
        {"to plain http elsewhere", "http://drive.example.test/drive/v2/about", kBadAddressCode},
        {"to another scheme", "ftp://127.0.0.1/about", kBadAddressCode},
        // Followed, but the token stays behind: the fake refuses the call.
        {"to the fake", (endpoints().apiBase.toString() + "/drive/v2/about").toUtf8(), 401},
    };
    for (const Case& c : cases) {
        // Every request to this server gets the same redirect with an empty body, so whatever
        // answer the client ends up with comes from the target or from its own refusal.
        RawAnswerServer server("HTTP/1.1 302 Found\r\nLocation: " + c.location + "\r\nContent-Length: 0\r\n\r\n");
        DriveEndpoints ep = endpoints();
        ep.apiBase = server.base();
        DriveClient redirected(ep, std::make_shared<SessionAuthorizer>(ep.tokenUrl));
        Answer<DriveAbout> a;
        redirected.about(&context, a.take());
        wait(a);
        EXPECT_EQ(a.error.code, c.code) << c.name << " " << a.error.toString().toStdString();
    }
}
