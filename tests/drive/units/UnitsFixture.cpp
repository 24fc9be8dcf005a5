/*
 * Sets up a store, a fake Drive and a client signed in to it, and lets tests fill both sides and
 * run one unit. SetUp builds in order of dependence: store rows, fake, session, optional relay,
 * endpoints, client, root folder. Local helpers write through gDBAccess, Drive helpers put files
 * straight into the fake, and the sync rows tie a local folder or note to its Drive id. Calls
 * through the client are asynchronous, so run and metadata wait in the event loop, while the
 * helpers that add files return at once.
 */
#include "UnitsFixture.h"

#include "drive/client/DriveAuthorizer.h"
#include "drive/client/DriveEndpoints.h"
#include "platform/core/Clock.h"
#include "platform/googlesession/GoogleSession.h"
#include "store/SyncBits.h"

#include <QFile>

void UnitsFixture::SetUp()
{
    SyncRowsFixture::SetUp();
    makeStore(1);
    sql("INSERT INTO syncuserinfo (username, useridx, syncsite) VALUES ('ever|us', 7, 2)");
    ever = account(7, 2);

    fake = std::make_unique<FakeDrive>();
    ASSERT_TRUE(fake->running());
    fake->setClient(QStringLiteral("test-client.apps"), QStringLiteral("test-secret"));
    // The id and secret are the ones the fake was just given, so it recognises the session's token
    // requests. The session is set up before saveSignIn uses it.
    GoogleSession::setSharedSessionID(QStringLiteral("test-client.apps"), QStringLiteral("test-secret"),
                                      kGoogleKeychainItemName);
    const FakeDrive::Tokens t = fake->issueTokens();
    GoogleSession::sharedSession()->saveSignIn(t.refresh, t.access, QStringLiteral("user@example.test"), QDateTime());
    if (throughRelay) {
        relay = std::make_unique<FaultRelay>(QUrl(fake->baseUrl()).port());
        ASSERT_TRUE(relay->running());
    }
    // API, sign-in and token addresses share one base, so with a relay the token requests pass
    // through it as well.
    const QString base = relay ? relay->baseUrl() : fake->baseUrl();
    const DriveEndpoints endpoints{QUrl(base), QUrl(base + QStringLiteral("/o/oauth2/auth")),
                                   QUrl(base + QStringLiteral("/o/oauth2/token"))};
    DriveClientOptions o;
    o.backoffBaseMs = 5;
    o.timeoutMs = 5000;
    o.retry = false;
    // This replaces the whole option set, so the short backoff and timeout above do not apply to
    // such tests either.
    if (appEngineClient)
        o = syncEngineClientOptions();
    service = std::make_unique<DriveClient>(endpoints, std::make_shared<SessionAuthorizer>(endpoints.tokenUrl), o);
    rootId = fake->addFile({{}, kDriveRootFolderTitle, {}, kDriveFolderMimeType, false, {}, {}, {"root"}, {}, {}, 0});
}

void UnitsFixture::TearDown()
{
    // Taken down against the order of creation: the client goes while its servers still exist, and
    // the relay before the fake it forwards to.
    service.reset();
    relay.reset();
    fake.reset();
    SyncRowsFixture::TearDown();
}

std::unique_ptr<GoogleUnitProcess> UnitsFixture::unit(int type)
{
    auto u = std::make_unique<GoogleUnitProcess>(type, DriveStore(*gDBAccess), service.get());
    u->syncuserinfo = a1;
    u->rootDriveFolderId = rootId;
    return u;
}

void UnitsFixture::run(GoogleUnitProcess& u, UnitOutcome& out)
{
    u.delegate = u.delegate ? u.delegate : nullptr;
    u.start(out.take());
    // A report to the delegate ends the wait just as a completion does. A unit that gives neither
    // fails the test after 20 seconds.
    ASSERT_EVENTUALLY_WITHIN(out.ended(), 20000);
}

QString UnitsFixture::addDriveFolder(const QString& title, bool trashed)
{
    return fake->addFile({{}, title, {}, kDriveFolderMimeType, trashed, {}, {}, {rootId}, {}, {}, 0});
}

int UnitsFixture::addFolder(const QString& title, QString* driveId)
{
    const int idx = gDBAccess->insertFolderWithTitle(title, {}, {}, 0, 0, false, 0, 16, 0, 0, 0, 0, true, 0, 0, 0x1111);
    EXPECT_GT(idx, 0);
    if (driveId) {
        if (*driveId == QLatin1String("new"))
            *driveId = addDriveFolder(title);
        // Only account 1's row is linked. Setting belocalupdated to 0 removes the created mark, so
        // the folder looks already synced to that account.
        sql(QStringLiteral("UPDATE syncfolder_google SET servfolderid = '%1', belocalupdated = 0 "
                           "WHERE localfolderid = %2 AND useridx = 1")
                .arg(*driveId)
                .arg(idx));
    }
    return idx;
}

Data_SyncFolder UnitsFixture::folderRow(int localFolder, const Data_SyncUser& user) const
{
    const std::optional<Data_SyncFolder> row = gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(localFolder, user);
    EXPECT_TRUE(row.has_value()) << "no folder row for " << localFolder;
    return row.value_or(Data_SyncFolder());
}

int UnitsFixture::addNote(int folder, const QString& title, const QString& body, Data_Note base)
{
    // The idx, folder, title and dates of the passed note are overwritten. Base therefore serves
    // only for the remaining fields, such as due date and note type.
    base.setIdx(-1);
    base.setFolderidx(folder);
    base.setTitle(title);
    base.setSettitle(1);
    base.setRegdate(Clock::now());
    base.setCreatedate(Clock::now());
    const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(base, body, body);
    EXPECT_TRUE(stored.has_value());
    return stored ? stored->idx() : -1;
}

Data_SyncNote UnitsFixture::noteRow(int localNote, const Data_SyncUser& user) const
{
    const std::optional<Data_SyncNote> row = gDBAccess->getNoteFromSyncDBByLocalNoteIdx(localNote, user);
    EXPECT_TRUE(row.has_value()) << "no note row for " << localNote;
    // Without a row the expectation above has already failed the test. The empty row merely lets
    // the caller run on.
    return row.value_or(Data_SyncNote());
}

QByteArray UnitsFixture::docxOf(const DocxNoteSource& source)
{
    // The document as the upload units build it.
    const QByteArray docx = text.makeDocxDataByNote(source);
    EXPECT_FALSE(docx.isEmpty());
    return docx;
}

QString UnitsFixture::addDocument(const QString& parent, const QString& title, const DocxNoteSource& source,
                                  const QDateTime& modified)
{
    FakeDriveFile f{{}, title, {}, kDriveDocumentMimeType, false, modified, {}, {parent}, docxOf(source), kDocxMimeType, 1};
    return fake->addFile(f);
}

DriveFile UnitsFixture::metadata(const QString& id)
{
    DriveFile got;
    bool done = false;
    service->filesGet(id, &context, [&](const DriveFile& f, const DriveError&) {
        got = f;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    return got;
}
