// How a Drive run tells what ended it, with the client repeating requests as
// the app's sync engine has it. An HTTP error (a 5xx, 429, a rate-limit 403),
// whether every request meets it or only a call in the middle of the run, is
// the service's answer: the answer-error flag, never the lost-connection
// flag. One that ends the run is one entry in those words ("The service did
// not answer as expected."); one that fails a note's insert or update is
// that note's one entry, with the answer's code. No connection made, or one that broke in the middle of an answer, is
// the one failure told as "could not reach": the lost-connection flag, or no
// entry and no flag, which the app tells in those words.

#include "EngineFixture.h"
#include "PeerNotes.h"

#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "sync/SyncErrorList.h"

#include <QTcpServer>

namespace {

enum class Where { EveryRequest, NoteInsert, NoteUpdate, NoConnection, ResetMidAnswer };

struct Row {
    const char* name;
    Where where;
    int status;   // the HTTP error; 0 for a connection's failure
    const char* reason;
};

constexpr Row kRows[] = {
    {"Every503", Where::EveryRequest, 503, "backendError"},
    {"One5xxMidRun", Where::NoteInsert, 500, "backendError"},
    {"Every429", Where::EveryRequest, 429, "rateLimitExceeded"},
    {"MidRun429", Where::NoteInsert, 429, "rateLimitExceeded"},
    {"Every403RateLimitExceeded", Where::EveryRequest, 403, "rateLimitExceeded"},
    {"MidRun403RateLimitExceeded", Where::NoteInsert, 403, "rateLimitExceeded"},
    {"NoteUpdate503", Where::NoteUpdate, 503, "backendError"},
    {"NoteUpdate500", Where::NoteUpdate, 500, "backendError"},
    {"NoConnection", Where::NoConnection, 0, ""},
    {"ResetMidAnswer", Where::ResetMidAnswer, 0, ""},
};

class DriveRunFailureKindTest : public EngineFixture, public ::testing::WithParamInterface<Row> {
protected:
    DriveRunFailureKindTest() { appEngineClient = true; }
};

} // namespace

TEST_P(DriveRunFailureKindTest, TheRunSaysWhatHappened)
{
    const Row& row = GetParam();
    // In step with Drive, then a note to send.
    const int work = addFolder(QStringLiteral("Work"));
    ASSERT_GT(addNote(work, QStringLiteral("Plan"), QStringLiteral("Plan\nfirst")), 0);
    ASSERT_EQ(runSync(), SyncResult::Done);
    Clock::advance(60);
    ASSERT_GT(addNote(work, QStringLiteral("Trip"), QStringLiteral("Trip\naway")), 0);
    QString planDocument;
    for (const FakeDriveFile& f : fake->files())
        if (f.title == QLatin1String("Plan"))
            planDocument = f.id;
    ASSERT_FALSE(planDocument.isEmpty());

    FakeDriveFault fault;
    fault.times = 100000;
    fault.status = row.status;
    fault.reason = QString::fromLatin1(row.reason);
    fault.pathPart = QStringLiteral("/drive/v2/");
    switch (row.where) {
    case Where::EveryRequest:
        break;
    case Where::NoteInsert:
        fault.method = QStringLiteral("POST");
        fault.pathPart = QStringLiteral("/upload/drive/v2/files");
        break;
    case Where::NoteUpdate:
        ASSERT_TRUE(PeerNotes::editNote(QStringLiteral("Plan"), QStringLiteral("Plan\nsecond")));
        fault.method = QStringLiteral("PUT");
        fault.pathPart = QStringLiteral("/upload/drive/v2/files/") + planDocument;
        break;
    case Where::ResetMidAnswer:
        fault.drop = true;
        break;
    case Where::NoConnection: {
        // Signed in, and nothing listens at the service's address.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        const DriveEndpoints endpoints{QUrl(base), QUrl(base + QStringLiteral("/o/oauth2/auth")),
                                       QUrl(base + QStringLiteral("/o/oauth2/token"))};
        service = std::make_unique<DriveClient>(endpoints, service->authorizer(), syncEngineClientOptions());
        break;
    }
    }
    if (row.where != Where::NoConnection)
        fake->addFault(fault);

    EXPECT_EQ(runSync(), SyncResult::Failed);
    const QList<SyncError> filed = errorList();
    QStringList headings;
    for (const SyncError& e : filed)
        headings << QStringLiteral("%1 / %2 / %3").arg(e.itemTitle, e.extraInfo).arg(e.errorCode);
    const QString answered = LocalizedString(QStringLiteral("104_40"));
    if (row.status) {
        EXPECT_FALSE(engine->isExceptionError) << "the service answered";
        EXPECT_TRUE(engine->isAnswerError);
        if (row.where == Where::EveryRequest) {
            ASSERT_EQ(filed.size(), 1) << headings.join(" | ").toStdString();
            EXPECT_EQ(filed.first().itemTitle, answered);
            EXPECT_EQ(filed.first().errorCode, row.status);
        } else {
            // The note's one entry, with the answer's code.
            ASSERT_EQ(filed.size(), 1) << headings.join(" | ").toStdString();
            EXPECT_EQ(filed.first().extraInfo, row.where == Where::NoteInsert ? QStringLiteral("Trip")
                                                                               : QStringLiteral("Plan"));
            EXPECT_EQ(filed.first().errorCode, row.status);
            EXPECT_NE(filed.first().itemTitle, answered);
        }
    } else {
        EXPECT_FALSE(engine->isAnswerError);
        EXPECT_FALSE(headings.contains(answered)) << headings.join(" | ").toStdString();
        EXPECT_TRUE(engine->isExceptionError || filed.isEmpty()) << "told as not reached";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DriveRunFailureKindTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });
