// A call that makes a folder or a document is answered with an HTTP error
// (500, 503, 429, a rate-limit 403), after Drive made the thing or before,
// with the client repeating requests as the app's sync engine has it: the
// thing is on Drive once and here once, and the run says done only when it
// is. A create whose outcome is not known is never sent again blindly: the
// copy is looked for first.

#include "TwoDevicesFixture.h"

#include "drive/queries/GoogleUnitQueries.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>

namespace {

enum class Create { Folder, Document, Settings, MediaUpload };

struct CreateRow {
    const char* name;
    Create create;
};

constexpr CreateRow kCreates[] = {
    {"folderInsert", Create::Folder},
    {"documentInsert", Create::Document},
    {"mediaUpload", Create::MediaUpload},
};

struct ErrorRow {
    const char* name;
    int status;
    const char* reason;
};

constexpr ErrorRow kErrors[] = {
    {"500", 500, "backendError"},
    {"503", 503, "backendError"},
    {"429", 429, "rateLimitExceeded"},
    {"403rateLimitExceeded", 403, "rateLimitExceeded"},
};

struct WhenRow {
    const char* name;
    bool acted;   // Drive made the thing before it answered the error
};

constexpr WhenRow kWhens[] = {{"AfterActing", true}, {"BeforeActing", false}};

using Row = std::tuple<CreateRow, ErrorRow, WhenRow>;

class CreateAnsweredErrorTest : public TwoDevicesTest, public ::testing::WithParamInterface<Row> {
protected:
    CreateAnsweredErrorTest() { appEngineClient = true; }

    int settingsDocuments() const
    {
        int n = 0;
        for (const FakeDriveFile& f : fake->files())
            n += !f.trashed && f.title == kDriveSettingsFileTitle ? 1 : 0;
        return n;
    }
    int localCount(const QString& pattern) const
    {
        return int(PeerNotes::contents().filter(QRegularExpression(pattern)).size());
    }
    int inserts() const { return requestsTo(QStringLiteral("POST"), QStringLiteral("/drive/v2/files")); }

    // The thing the row makes: once on Drive, once here.
    void expectOnce(Create create)
    {
        const QStringList local = PeerNotes::contents();
        EXPECT_EQ(settingsDocuments(), 1) << "the settings document";
        switch (create) {
        case Create::Folder:
            EXPECT_EQ(driveFolders(QStringLiteral("Garden")), 1);
            EXPECT_EQ(int(local.count(QStringLiteral("[folder] Garden"))), 1) << asText(local);
            break;
        case Create::Document:
            EXPECT_EQ(documents(QStringLiteral("Plant tulip bulbs")), 1);
            EXPECT_EQ(localCount(QStringLiteral("/Plant tulip bulbs: ")), 1) << asText(local);
            for (const FakeDriveFile& f : fake->files()) {
                if (f.title == QLatin1String("Plant tulip bulbs")) {
                    EXPECT_EQ(f.parents, QStringList{folderId(QStringLiteral("Work"))});
                }
            }
            break;
        case Create::Settings:
        case Create::MediaUpload:
            break;
        }
    }
};

TEST_P(CreateAnsweredErrorTest, OnceOnDriveOnceHereAndToldTruly)
{
    const auto& [row, error, when] = GetParam();
    FakeDriveFault fault;
    fault.method = QStringLiteral("POST");
    fault.status = error.status;
    fault.reason = QString::fromLatin1(error.reason);
    fault.carriedOut = when.acted;

    if (row.create == Create::MediaUpload) {
        // Content streamed from a file, as an insert with content sends it.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.docx"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        DocxNoteSource note;
        note.text = QStringLiteral("Shopping list\nmilk");
        file.write(docxOf(note));
        file.close();
        fault.pathPart = QStringLiteral("/upload/drive/v2/files");
        fake->addFault(fault);
        DriveFile made;
        DriveError failed;
        bool answered = false;
        GoogleUnitQueries::insertFile(service.get(), false, path, QStringLiteral("Shopping list"), QStringLiteral("note"),
                                      rootId, kDocxMimeType, 0, &context,
                                      [&](const DriveFile& f, const DriveError& e) {
                                          made = f;
                                          failed = e;
                                          answered = true;
                                      });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 30000));
        // Either made once and told so, or failed with the service's answer
        // and the document there as far as Drive made it.
        EXPECT_LE(documents(QStringLiteral("Shopping list")), 1);
        if (failed) {
            EXPECT_EQ(failed.httpStatus, error.status);
            EXPECT_EQ(documents(QStringLiteral("Shopping list")), when.acted ? 1 : 0);
        } else {
            EXPECT_EQ(documents(QStringLiteral("Shopping list")), 1);
            EXPECT_EQ(made.title, QStringLiteral("Shopping list"));
        }
        return;
    }

    switch (row.create) {
    case Create::Settings:
        // Nothing here yet: the first run's one insert is the settings document.
        fault.pathPart = QStringLiteral("/upload/drive/v2/files");
        break;
    case Create::Folder:
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_TRUE(PeerNotes::addFolder(QStringLiteral("Garden")));
        fault.pathPart = QStringLiteral("/drive/v2/files");
        break;
    case Create::Document:
        ASSERT_TRUE(PeerNotes::addFolder(QStringLiteral("Work")));
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_TRUE(PeerNotes::addNote(QStringLiteral("Work"), QStringLiteral("Plant tulip bulbs"),
                                       QStringLiteral("Plant tulip bulbs\nin October")));
        fault.pathPart = QStringLiteral("/upload/drive/v2/files");
        break;
    case Create::MediaUpload:
        break;
    }
    fake->addFault(fault);
    fake->clearRequests();

    const int run = here();
    ASSERT_GE(fake->requests().size(), 1);
    bool hit = false;
    for (const FakeDriveRequest& r : fake->requests())
        hit = hit || (r.method == QLatin1String("POST") && r.status == error.status);
    ASSERT_TRUE(hit) << "the run reached the call";
    if (run == SyncResult::Done) {
        // Done only when what the call made is linked.
        expectOnce(row.create);
    } else {
        EXPECT_EQ(run, SyncResult::Failed);
        EXPECT_TRUE(errorEntries() > 0) << "a failed run says why";
        EXPECT_LE(settingsDocuments(), 1);
    }
    EXPECT_FALSE(engine->isExceptionError) << "the service answered: no lost connection";

    // The next runs bring nothing down twice and make nothing twice.
    ASSERT_EQ(here(), SyncResult::Done);
    expectOnce(row.create);
    fake->clearRequests();
    ASSERT_EQ(here(), SyncResult::Done);
    expectOnce(row.create);
    EXPECT_EQ(inserts(), 0) << "nothing left to make";
}

INSTANTIATE_TEST_SUITE_P(Creates, CreateAnsweredErrorTest,
                         ::testing::Combine(::testing::ValuesIn(kCreates), ::testing::ValuesIn(kErrors),
                                            ::testing::ValuesIn(kWhens)),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name
                                 + "_" + std::get<2>(info.param).name;
                         });

} // namespace
