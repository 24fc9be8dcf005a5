// The Wi-Fi backup server through curl on 127.0.0.1: the token on every
// request, the archive byte for byte, uploads, the device's question and the
// restore status, the announcement.

#include "BackupFixture.h"
#include "Curl.h"
#include "Eventually.h"
#include "PeakMemory.h"
#include "RawHttpClient.h"

#include "backup/BackupPaths.h"
#include "backup/StoppedRestore.h"
#include "backup/lan/BackupHttp.h"
#include "backup/lan/WifiBackupServer.h"
#include "platform/core/DataHome.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/mdns/FakeMdns.h"
#include "store/ports/BackupStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <mutex>

namespace {

// Drives a real WifiBackupServer over HTTP on the loopback address. Curl plays the browser, a raw
// client sends bare headers where a refusal must come before the body, and answerUpload plays the
// person at the device. An upload lands in the scratch folder, is announced through
// onUploadWaiting, and stays there until the answer drops it or starts a restore. The tests follow
// it through the status page, serverStatus, the scratch folder and the lists the fixture fills.
// Questions and the end of a restore arrive later through the event loop, so those checks wait
// with the ASSERT_EVENTUALLY macros.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Collects what the server reports: restore notices in the order they come, and for each question
// the file name and size at the same index of two lists. The lists are not cleared within a test,
// so a second upload is awaited as size 2. Servers are locals of the tests and so are gone before
// these members are destroyed.
class WifiServerTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        NotificationCenter::defaultCenter().addObserver(&context_, QStringLiteral("beginRestoreBackup"),
                                                        [this](const Notification&) { notices_ << "begin"; });
        NotificationCenter::defaultCenter().addObserver(&context_, QStringLiteral("endRestoreBackup"),
                                                        [this](const Notification&) { notices_ << "end"; });
    }

    // A cap of 0 leaves the server's own upload limit in place.
    std::unique_ptr<WifiBackupServer> startServer(WifiBackupServer::Mode mode, qint64 cap = 0)
    {
        auto s = std::make_unique<WifiBackupServer>(BackupStore(*gDBAccess), mode);
        // Port 0 lets the system pick a free port, so the tests must ask port() for the real one
        // after the start.
        s->setListenAddress(QStringLiteral("127.0.0.1"), 0);
        if (cap > 0)
            s->setUploadLimit(cap);
        s->onUploadWaiting(&context_, [this](const QString& name, qint64 bytes) {
            asked_ << name;
            askedBytes_ << bytes;
        });
        QString error;
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // so do not compile in a function that returns one.
        EXPECT_TRUE(s->start(&error)) << error.toStdString();
        return s;
    }

    // The path must come percent-encoded already.
    QString url(const WifiBackupServer& s, const QString& path) const
    {
        // Path and token are filled in by one arg() call on purpose. In a chain, the %2 of an
        // escape such as %2F in the path would be taken for a marker when the token is put in.
        return QStringLiteral("http://127.0.0.1:%1%2?t=%3").arg(s.port()).arg(path, s.accessToken());
    }

    // Uploads file as the browser's form does; the answer.
    CurlResult upload(const WifiBackupServer& s, const QString& file, const QString& browserName,
                      const QString& token = {})
    {
        // A null token means the server's own; another string, even an empty one, is sent as
        // given.
        const QString address = token.isNull() ? url(s, QStringLiteral("/"))
                                                : QStringLiteral("http://127.0.0.1:%1/?t=%2").arg(s.port()).arg(token);
        // curl's -F builds a multipart/form-data POST, and filename= replaces the name sent, so
        // the file on disk and the browser's name can differ. The second field is the form's
        // submit button.
        return runCurl({QStringLiteral("-F"), QStringLiteral("file=@%1;filename=%2").arg(file, browserName),
                        QStringLiteral("-F"), QStringLiteral("button=Submit"), address});
    }

    // A backup of two notes in Documents-free scratch; its path.
    QString makeArchive()
    {
        // The two notes stay in the store afterwards, so a test that counts restored notes calls
        // clearStore() first.
        Data_Note a;
        a.setTitle(QStringLiteral("First <note>"));
        addNote(a, QStringLiteral("alpha text"));
        Data_Note b;
        b.setTitle(QStringLiteral("Second"));
        addNote(b, QStringLiteral("beta text"));
        const QString name = backup(1);
        EXPECT_FALSE(name.isEmpty());
        // Kept apart from the scratch folder, which the server uses.
        const QString kept = tmp_.filePath(QStringLiteral("archive.qlb"));
        // QFile::rename does not overwrite an existing file, so this helper works once per test.
        // Moving the archive out also means that whatever scratchFiles() finds later came from an
        // upload.
        EXPECT_TRUE(QFile::rename(QDir(BackupPaths::scratchFolder()).filePath(name), kept));
        return kept;
    }

    QStringList scratchFiles() const
    {
        // Hidden files count too, so a leftover with a leading dot would show. The list is sorted
        // by name, which lets tests compare it before and after.
        return QDir(BackupPaths::scratchFolder()).entryList(QDir::Files | QDir::Hidden);
    }

    FakeMdns mdns_;
    QObject context_;
    QStringList notices_;
    QStringList asked_;
    QList<qint64> askedBytes_;
    QTemporaryDir tmp_;
};

} // namespace

TEST_F(WifiServerTest, BackupModeOffersTheArchiveByteForByteAndOnlyWithTheToken)
{
    Data_Note n;
    n.setTitle(QStringLiteral("Kept"));
    addNote(n, QStringLiteral("text"));
    const QString name = backup(1);
    ASSERT_FALSE(name.isEmpty());
    const QString archive = QDir(BackupPaths::scratchFolder()).filePath(name);
    auto server = startServer(WifiBackupServer::Mode::Backup);
    // The server is told which file to offer by its bare name; the file itself lies in the scratch
    // folder.
    server->setBackupFileName(name);

    const CurlResult page = runCurl({url(*server, QStringLiteral("/"))});
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains(name.toHtmlEscaped().toUtf8() + "</a>"));
    EXPECT_TRUE(page.body.contains("?t=" + server->accessToken().toLatin1() + "\">"));

    const QString target = tmp_.filePath(QStringLiteral("got.qlb"));
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(name));
    // The name holds spaces, so it is percent-encoded for the address, while the label checked
    // above is HTML-escaped.
    EXPECT_EQ(runCurl({url(*server, QLatin1Char('/') + encoded)}, target).status, 200);
    EXPECT_EQ(readAll(target), readAll(archive));

    // Without the token: nothing, and a POST is refused whatever it carries.
    const QString bare = QStringLiteral("http://127.0.0.1:%1").arg(server->port());
    const CurlResult forbidden = runCurl({bare + QStringLiteral("/")});
    EXPECT_EQ(forbidden.status, 403);
    // The page tells where the address with its code is shown.
    EXPECT_TRUE(forbidden.body.contains(LocalizedString(QStringLiteral("bk_page_no_code")).toHtmlEscaped().toUtf8()));
    // The refusal must not give away the very code it asks for.
    EXPECT_FALSE(forbidden.body.contains(server->accessToken().toLatin1()));
    EXPECT_EQ(runCurl({bare + QLatin1Char('/') + encoded}).status, 403);
    // A wrong token in backup mode gives 403, not 405: the token is checked before the mode.
    EXPECT_EQ(upload(*server, archive, QStringLiteral("x.qlb"), QStringLiteral("nope")).status, 403);
    // Backup mode takes no uploads.
    const QStringList before = scratchFiles();
    // With the right token the same upload gets as far as the mode check and is refused there.
    EXPECT_EQ(upload(*server, archive, QStringLiteral("x.qlb")).status, 405);
    EXPECT_EQ(scratchFiles(), before);
    EXPECT_TRUE(asked_.isEmpty());
}

TEST_F(WifiServerTest, ARestoreUploadWithoutTheRightCodeIsRefusedBeforeItsBody)
{
    auto server = startServer(WifiBackupServer::Mode::Restore);
    QString wrong = server->accessToken();
    // Changes just the first character, to b if it was a and to a otherwise, so the result is
    // certain to differ while keeping the length.
    wrong[0] = wrong[0] == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
    const QStringList before = scratchFiles();
    for (const QByteArray& target : {QByteArray("/"), "/?t=" + wrong.toLatin1()}) {
        // Written by hand so that the headers can announce 2 GiB without such a body having to
        // exist.
        const QByteArray head = "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: multipart/form-data; boundary=b\r\n"
                                "Content-Length: 2147483648\r\n\r\n";
        // Where the peak cannot be reset, the memory check below is skipped and the other checks
        // still run.
        const bool measured = PeakMemory::resetPeak();
        const qint64 resident = PeakMemory::resident();
        const RefusalProbe probe = refuseBeforeBody(server->port(), head, qint64(8) << 20);
        const qint64 grew = PeakMemory::peak() - resident;
        EXPECT_EQ(probe.status, 403) << target.constData();
        // The server closes the connection itself instead of reading the announced 2 GiB to the
        // end.
        EXPECT_TRUE(probe.closedByServer) << target.constData();
        if (measured) {
            // 8 << 20 is 8 MiB, tiny beside the 2 GiB announced, so a server that buffered the
            // body as it came would go past it.
            EXPECT_LT(grew, qint64(8) << 20) << target.constData();
        }
    }
    EXPECT_EQ(scratchFiles(), before);
    EXPECT_TRUE(asked_.isEmpty());
}

TEST_F(WifiServerTest, AnUploadWaitsForTheDevicesAnswerAndThenRestores)
{
    const QString archive = makeArchive();
    // Emptied so that the two notes counted at the end can only come from the archive.
    clearStore();
    auto server = startServer(WifiBackupServer::Mode::Restore);
    EXPECT_TRUE(runCurl({url(*server, QStringLiteral("/"))}).body.contains("<form"));

    // Some browsers send a whole Windows path. Only the part after the last backslash is passed
    // on, and unescaped: the <b> reaches the question as plain text.
    const CurlResult sent = upload(*server, archive, QStringLiteral("C:\\Users\\me\\My <b>Backup.qlb"));
    EXPECT_EQ(sent.status, 200);
    EXPECT_TRUE(sent.body.contains(LocalizedString(QStringLiteral("34_20")).toHtmlEscaped().toUtf8()));
    ASSERT_EVENTUALLY_EQ(asked_, QStringList{QStringLiteral("My <b>Backup.qlb")});
    // The size is that of the file alone, without the multipart framing around it.
    EXPECT_EQ(askedBytes_, QList<qint64>{QFileInfo(archive).size()});
    EXPECT_EQ(server->serverStatus(), RestoreHttp::Waiting);
    // The upload is kept under a name of our own, never the browser's.
    ASSERT_EQ(scratchFiles().size(), 1);
    EXPECT_TRUE(scratchFiles().first().startsWith(QStringLiteral("upload-")));

    // While the device asks: the page shows it, a second upload is refused and not kept.
    EXPECT_FALSE(runCurl({url(*server, QStringLiteral("/"))}).body.contains("<form"));
    const CurlResult again = upload(*server, archive, QStringLiteral("again.qlb"));
    EXPECT_EQ(again.status, 409);
    // Said so in the answer, never reported as uploaded.
    EXPECT_TRUE(again.body.contains(LocalizedString(QStringLiteral("bk_page_busy")).toHtmlEscaped().toUtf8()));
    EXPECT_FALSE(again.body.contains(LocalizedString(QStringLiteral("34_20")).toHtmlEscaped().toUtf8()));
    EXPECT_EQ(scratchFiles().size(), 1);
    EXPECT_EQ(asked_.size(), 1);
    // Refused at its headers, as a missing code is: a large one is never read, let alone written.
    const QByteArray head = "POST /?t=" + server->accessToken().toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 2147483648\r\n\r\n";
    const RefusalProbe probe = refuseBeforeBody(server->port(), head, qint64(64) << 20);
    EXPECT_EQ(probe.status, 409);
    EXPECT_TRUE(probe.closedByServer);
    // The bound is loose because the socket buffers can take in some of the body before the close
    // is noticed.
    EXPECT_LT(probe.bodySent, qint64(64) << 20);
    EXPECT_EQ(scratchFiles().size(), 1);
    EXPECT_EQ(asked_.size(), 1);

    server->answerUpload(true);
    // Waiting for the end notice comes first: the status, the note count and the scratch folder
    // are settled only once the restore is over.
    ASSERT_EVENTUALLY_EQ(notices_, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
    EXPECT_EQ(server->serverStatus(), RestoreHttp::Restored);
    EXPECT_EQ(noteCount(), 2);
    EXPECT_TRUE(scratchFiles().isEmpty());   // the loader removed the upload
    EXPECT_TRUE(QDir(BackupPaths::documents()).entryList(QDir::Files).isEmpty()) << "nor kept it";
    const CurlResult after = runCurl({url(*server, QStringLiteral("/"))});
    EXPECT_TRUE(after.body.contains(LocalizedString(QStringLiteral("34_21")).toHtmlEscaped().toUtf8()));
    EXPECT_FALSE(after.body.contains("<form"));
}

TEST_F(WifiServerTest, CancellingForgetsTheUploadAndAFailedRestoreShowsStatus3)
{
    const QString archive = makeArchive();
    auto server = startServer(WifiBackupServer::Mode::Restore);
    ASSERT_EQ(upload(*server, archive, QStringLiteral("a.qlb")).status, 200);
    ASSERT_EVENTUALLY_EQ(asked_.size(), 1);
    server->answerUpload(false);
    // Cancelling takes effect within the call, so nothing here needs waiting for, and no restore
    // notices are posted.
    EXPECT_EQ(server->serverStatus(), RestoreHttp::Idle);
    EXPECT_TRUE(scratchFiles().isEmpty());
    EXPECT_TRUE(notices_.isEmpty());
    EXPECT_TRUE(runCurl({url(*server, QStringLiteral("/"))}).body.contains("<form"));

    const QString garbage = tmp_.filePath(QStringLiteral("garbage.qlb"));
    QFile g(garbage);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("this is not a zip archive");
    g.close();
    // The upload is accepted although it is no archive; the contents are first judged when the
    // restore opens them.
    ASSERT_EQ(upload(*server, garbage, QStringLiteral("garbage.qlb")).status, 200);
    ASSERT_EVENTUALLY_EQ(asked_.size(), 2);
    // The store was not cleared here, so the failed restore is measured against the count just
    // before it.
    const int notes = noteCount();
    server->answerUpload(true);
    // A failed restore posts both begin and end, just as a successful one does.
    ASSERT_EVENTUALLY_EQ(notices_.size(), 2);
    EXPECT_EQ(server->serverStatus(), RestoreHttp::Failed);
    EXPECT_EQ(noteCount(), notes);
    EXPECT_TRUE(runCurl({url(*server, QStringLiteral("/"))})
                    .body.contains(LocalizedString(QStringLiteral("34_22")).toHtmlEscaped().toUtf8()));
    EXPECT_TRUE(scratchFiles().isEmpty());
}

TEST_F(WifiServerTest, AFormWithoutAFileAsksNothingAndAnOversizeUploadLeavesNothing)
{
    // The cap is 64 KiB, and the file sent below has 200 KiB, so the limit is reached while the
    // body is still arriving.
    auto server = startServer(WifiBackupServer::Mode::Restore, 64 * 1024);
    // This is what a browser sends when Submit is pressed with no file chosen: a file part with an
    // empty name. The answer is the form again, not an error.
    const CurlResult empty = runCurl({QStringLiteral("-F"), QStringLiteral("file=;filename="), QStringLiteral("-F"),
                                      QStringLiteral("button=Submit"), url(*server, QStringLiteral("/"))});
    EXPECT_EQ(empty.status, 200);
    EXPECT_TRUE(empty.body.contains("<form"));
    const QString big = tmp_.filePath(QStringLiteral("big.qlb"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testBytes(200 * 1024, 3));
    f.close();
    EXPECT_EQ(upload(*server, big, QStringLiteral("big.qlb")).status, 413);
    ASSERT_EVENTUALLY(scratchFiles().isEmpty());
    // A question that should not come cannot be waited for, so the event loop runs for 50 ms to
    // let a late one show.
    QTest::qWait(50);
    EXPECT_TRUE(asked_.isEmpty());
    EXPECT_EQ(server->serverStatus(), RestoreHttp::Idle);
}

TEST_F(WifiServerTest, StoppingRemovesAWaitingUploadAndATakenPortIsReported)
{
    const QString archive = makeArchive();
    auto server = startServer(WifiBackupServer::Mode::Restore);
    ASSERT_EQ(upload(*server, archive, QStringLiteral("a.qlb")).status, 200);
    ASSERT_EVENTUALLY_EQ(asked_.size(), 1);

    WifiBackupServer second(BackupStore(*gDBAccess), WifiBackupServer::Mode::Restore);
    // The first server still holds this port, so the start below has to fail.
    second.setListenAddress(QStringLiteral("127.0.0.1"), server->port());
    QString error;
    EXPECT_FALSE(second.start(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(second.isRunning());
    // After a failed start there is no address to show, even for a valid host.
    EXPECT_TRUE(second.addressFor(QStringLiteral("127.0.0.1")).isEmpty());

    // Destroying the server with the question still open counts as no answer: the waiting upload
    // goes with it, within the call.
    server.reset();
    EXPECT_TRUE(scratchFiles().isEmpty());
}

TEST_F(WifiServerTest, TheServerIsAnnouncedWithoutTheTokenAndServesWithoutADaemon)
{
    auto server = startServer(WifiBackupServer::Mode::Backup);
    ASSERT_EVENTUALLY_EQ(mdns_.announced().size(), size_t(1));
    const MdnsService s = mdns_.announced().front();
    EXPECT_EQ(s.type, QStringLiteral("_http._tcp"));
    EXPECT_EQ(s.port, server->port());
    // Announcements can be read by everyone on the local network, so the token may stand neither
    // in the TXT records nor in the service name.
    for (const QString& record : mdnsTxtStrings(s.txt))
        EXPECT_FALSE(record.contains(server->accessToken()));
    EXPECT_FALSE(s.name.contains(server->accessToken()));
    server.reset();
    EXPECT_TRUE(mdns_.announced().empty());

    // Without a daemon the start still succeeds and pages are served; just the announcement is
    // missing.
    mdns_.setDaemonRunning(false);
    server = startServer(WifiBackupServer::Mode::Backup);
    EXPECT_EQ(runCurl({url(*server, QStringLiteral("/"))}).status, 200);
    EXPECT_TRUE(mdns_.announced().empty());
}

TEST_F(WifiServerTest, TheServerKeepsAnsweringWhileARestoreRuns)
{
    const QString archive = makeArchive();
    clearStore();
    auto server = startServer(WifiBackupServer::Mode::Restore);
    ASSERT_EQ(upload(*server, archive, QStringLiteral("a.qlb")).status, 200);
    ASSERT_EVENTUALLY_EQ(asked_.size(), 1);
    {
        // The store held here: the restore's worker waits at its first store access.
        std::unique_lock<StoreLock> held(gDBAccess->lock());
        server->answerUpload(true);
        EXPECT_TRUE(server->restoring());
        const CurlResult page = runCurl({url(*server, QStringLiteral("/"))});
        EXPECT_EQ(page.status, 200);
        EXPECT_TRUE(page.body.contains(LocalizedString(QStringLiteral("34_20")).toHtmlEscaped().toUtf8()));
        // A running restore blocks new uploads just as an open question does.
        EXPECT_EQ(upload(*server, archive, QStringLiteral("b.qlb")).status, 409);
        EXPECT_EQ(server->serverStatus(), RestoreHttp::Waiting);
        EXPECT_EQ(noteCount(), 0);   // nothing merged yet: the server answered mid-restore
    }
    ASSERT_EVENTUALLY_EQ(server->serverStatus(), RestoreHttp::Restored);
    EXPECT_FALSE(server->restoring());
    EXPECT_EQ(noteCount(), 2);
}

TEST_F(WifiServerTest, ARestoreStoppedAsTheServerGoesKeepsItsUploadInTheBackupFolder)
{
    const QString archive = makeArchive();
    clearStore();
    // A file of the browser's name is there already: the upload takes the next free name.
    DataHome::ensureDir(BackupPaths::documents());
    QFile there(documentsFile(QStringLiteral("notes.qlb")));
    ASSERT_TRUE(there.open(QIODevice::WriteOnly));
    there.write("the user's own file");
    there.close();
    auto server = startServer(WifiBackupServer::Mode::Restore);
    ASSERT_EQ(upload(*server, archive, QStringLiteral("notes.qlb")).status, 200);
    ASSERT_EVENTUALLY_EQ(asked_.size(), 1);
    {
        // Held: the restore waits at the store until the server goes (the app quits).
        std::unique_lock<StoreLock> held(gDBAccess->lock());
        server->answerUpload(true);
        EXPECT_TRUE(server->restoring());
        // The server goes while this thread still holds the store, so the restore cannot have
        // finished first.
        server.reset();
    }
    // The record appears only after the lock is released and the worker has wound up, hence the
    // wait.
    ASSERT_EVENTUALLY(QFileInfo::exists(StoppedRestore::path()));
    const std::optional<StoppedRestore> record = StoppedRestore::take();
    ASSERT_TRUE(record.has_value());
    // notes.qlb is taken, so the upload is kept as notes 2.qlb and the user's own file stays
    // untouched.
    EXPECT_EQ(record->fileName, QStringLiteral("notes 2.qlb"));
    // How many notes were merged before the stop is not fixed. The store started empty, so the
    // record must match whatever count it holds now.
    EXPECT_EQ(record->notesMerged, noteCount());
    EXPECT_EQ(readAll(documentsFile(QStringLiteral("notes 2.qlb"))), readAll(archive));
    EXPECT_EQ(readAll(documentsFile(QStringLiteral("notes.qlb"))), QByteArray("the user's own file"));
    EXPECT_TRUE(scratchFiles().isEmpty());
}
