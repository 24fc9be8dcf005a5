// The settings document's insert or update answered with an HTTP error (500,
// 503), after Drive carried it out or before, with the client repeating
// requests as the app's sync engine has it: the error passing (it outlasts
// the client's own repeats, then the request goes through) or lasting the
// whole run. Drive holds one settings document whatever happened, never a
// second one made blindly; the run says done only when the document holds
// this run's folders, and otherwise fails with the service's answer, in one
// entry a failure and never as a lost connection. Once the fault is gone the
// next run is done, with one settings document holding the folder.

#include "TwoDevicesFixture.h"

#include "platform/core/Strings.h"
#include "sync/SyncErrorList.h"

namespace {

enum class Call { Update, Insert };

struct CallRow {
    const char* name;
    Call call;
};
constexpr CallRow kCalls[] = {{"update", Call::Update}, {"insert", Call::Insert}};

struct StatusRow {
    const char* name;
    int status;
};
constexpr StatusRow kStatuses[] = {{"500", 500}, {"503", 503}};

struct WhenRow {
    const char* name;
    bool acted;   // Drive carried the request out before it answered the error
};
constexpr WhenRow kWhens[] = {{"AfterActing", true}, {"BeforeActing", false}};

struct LastRow {
    const char* name;
    bool lasting;   // every try of the run meets it
};
constexpr LastRow kLasts[] = {{"Passing", false}, {"Lasting", true}};

using Row = std::tuple<CallRow, StatusRow, WhenRow, LastRow>;

class SettingsAnsweredErrorTest : public TwoDevicesTest, public ::testing::WithParamInterface<Row> {
protected:
    SettingsAnsweredErrorTest() { appEngineClient = true; }

    QList<FakeDriveFile> settingsDocuments() const
    {
        QList<FakeDriveFile> out;
        for (const FakeDriveFile& f : fake->files())
            if (!f.trashed && f.title == kDriveSettingsFileTitle)
                out.append(f);
        return out;
    }
    // One settings document, holding the folder's Drive id.
    void expectOneHolding(const QString& folder)
    {
        const QList<FakeDriveFile> settings = settingsDocuments();
        ASSERT_EQ(settings.size(), 1);
        const QString id = folderId(folder);
        ASSERT_FALSE(id.isEmpty());
        EXPECT_TRUE(settings.first().content.contains(id.toUtf8())) << settings.first().content.toStdString();
    }
    static std::string asLines(const QList<SyncError>& list)
    {
        QStringList out;
        for (const SyncError& e : list)
            out << QStringLiteral("%1 / %2 / %3 / %4").arg(e.itemTitle, e.extraInfo, e.errorDetail).arg(e.errorCode);
        return out.join(QStringLiteral(" | ")).toStdString();
    }
};

TEST_P(SettingsAnsweredErrorTest, OneSettingsDocumentAndTheRunToldTruly)
{
    const auto& [call, status, when, last] = GetParam();
    // The folder whose settings the run writes: in the first run the
    // document is made for "Work"; in the second it is rewritten for "Garden".
    QString folder = QStringLiteral("Work");
    ASSERT_TRUE(PeerNotes::addFolder(folder));
    FakeDriveFault fault;
    fault.status = status.status;
    fault.reason = QStringLiteral("backendError");
    fault.carriedOut = when.acted;
    if (call.call == Call::Update) {
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_EQ(settingsDocuments().size(), 1);
        folder = QStringLiteral("Garden");
        ASSERT_TRUE(PeerNotes::addFolder(folder));
        fault.method = QStringLiteral("PUT");
        fault.pathPart = QStringLiteral("/upload/drive/v2/files/") + settingsDocuments().first().id;
        // Passing: through the client's own repeats (the first try and two more).
        fault.times = last.lasting ? 100000 : 3;
    } else {
        // The run's first upload insert is the settings document's.
        fault.method = QStringLiteral("POST");
        fault.pathPart = QStringLiteral("/upload/drive/v2/files");
        fault.times = last.lasting ? 100000 : 1;
    }
    fake->addFault(fault);
    fake->clearRequests();

    const int run = here();
    bool hit = false;
    for (const FakeDriveRequest& r : fake->requests())
        hit = hit || (r.method == fault.method && r.path.contains(fault.pathPart) && r.status == status.status);
    ASSERT_TRUE(hit) << "the run reached the call";
    const QList<SyncError> filed = errorList();
    EXPECT_LE(settingsDocuments().size(), 1) << "never a second settings document";
    EXPECT_FALSE(engine->isExceptionError) << "the service answered: no lost connection";
    if (!last.lasting || (call.call == Call::Insert && when.acted)) {
        // The document is there, or was found and written: done.
        EXPECT_EQ(run, SyncResult::Done) << asLines(filed);
        expectOneHolding(folder);
    }
    if (run == SyncResult::Done) {
        EXPECT_TRUE(filed.isEmpty()) << asLines(filed);
        expectOneHolding(folder);
    } else {
        EXPECT_EQ(run, SyncResult::Failed);
        EXPECT_TRUE(engine->isAnswerError);
        ASSERT_EQ(filed.size(), 1) << asLines(filed);
        // The failure once, with the service's answer.
        for (const SyncError& e : filed) {
            EXPECT_EQ(e.extraInfo, QStringLiteral("Settings Note")) << asLines(filed);
            EXPECT_EQ(e.errorCode, status.status) << asLines(filed);
        }
    }

    // The fault gone, the next runs are done with one settings document.
    fake->clearFaults();
    ASSERT_EQ(here(), SyncResult::Done) << asLines(errorList());
    expectOneHolding(folder);
    ASSERT_EQ(here(), SyncResult::Done) << asLines(errorList());
    EXPECT_EQ(settingsDocuments().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsAnsweredErrorTest,
                         ::testing::Combine(::testing::ValuesIn(kCalls), ::testing::ValuesIn(kStatuses),
                                            ::testing::ValuesIn(kWhens), ::testing::ValuesIn(kLasts)),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name
                                 + "_" + std::get<2>(info.param).name + "_" + std::get<3>(info.param).name;
                         });

} // namespace
