// The export of three notes whose second insert loses its connection before
// the request went out, before its answer or in the middle of it, the network
// back at once or down: no note is on Drive twice, and the export says it is
// complete only when every note is there once; a failure says no answer
// came, and what the connection met, in words.

#include "OneWayFixture.h"

#include "ExportErrors.h"
#include "LostCalls.h"

#include "drive/client/DriveAuthorizer.h"
#include "drive/client/DriveEndpoints.h"
#include "drive/oneway/DriveOneWayTexts.h"

#include <QRegularExpression>

namespace {

struct ExportCall {
    const char* name;
};

constexpr ExportCall kExportCalls[] = {{"exportInsert"}};

using Row = std::tuple<ExportCall, LostCallPlace>;

class ExportLostCallTest : public OneWayFixture, public ::testing::WithParamInterface<Row> {
protected:
    ExportLostCallTest() { throughRelay = true; }
};

TEST_P(ExportLostCallTest, NoNoteTwiceAndCompleteOnlyWhenAllWent)
{
    const LostCallPlace place = std::get<1>(GetParam());
    const QStringList titles = {"Milk", "Plant tulip bulbs", "Call the plumber"};
    const QList<Data_Note> notes = notesTitled(titles);
    relay->cutRequest("POST /upload/drive/v2/files?", place.cut, place.staysDown, 2);

    DriveExportJob job(DriveStore(*gDBAccess), service.get());
    ExportEnd end;
    runExport(job, notes, end);
    ASSERT_TRUE(relay->cutMade());
    for (const QString& t : titles)
        EXPECT_LE(documents(t), 1) << t.toStdString();
    EXPECT_EQ(documents("Milk"), 1);
    if (end.ending == DriveExportJob::Ending::Finished) {
        // "The export is complete." only when it is.
        for (const QString& t : titles)
            EXPECT_EQ(documents(t), 1) << t.toStdString();
        EXPECT_EQ(job.created().size(), 3);
    } else {
        EXPECT_EQ(end.ending, DriveExportJob::Ending::Failed);
        EXPECT_TRUE(end.error.isError());
        EXPECT_TRUE(job.uploadError());
        EXPECT_EQ(documents("Call the plumber"), 0) << "the rest of the export is dropped";
        const QString text = DriveOneWayTexts::exportErrorText(end.error, job.outcomes());
        EXPECT_TRUE(text.startsWith("Google Drive did not answer the export. ")) << text.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression("export\\. (Read|Write|Connection|Unknown)\\.")))
            << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Places, ExportLostCallTest,
                         ::testing::Combine(::testing::ValuesIn(kExportCalls), ::testing::ValuesIn(kLostCallPlaces)),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return lostCallName(std::get<0>(info.param), std::get<1>(info.param));
                         });

// The same export whose second insert is answered with an HTTP error after
// Drive made the document or before, through a client that repeats requests
// as the app's Export client does: no note is on Drive twice, and the export
// says it is complete only when every note is there once.
class ExportAnsweredErrorTest : public OneWayFixture, public ::testing::WithParamInterface<ExportError> {};

TEST_P(ExportAnsweredErrorTest, NoNoteTwiceAndCompleteOnlyWhenAllWent)
{
    const ExportError& row = GetParam();
    const QStringList titles = {"Milk", "Plant tulip bulbs", "Call the plumber"};
    const QList<Data_Note> notes = notesTitled(titles);
    failSecondInsert(row.status, row.reason, row.acted);

    // The app's Export client: the default options, repeats on.
    const QString base = fake->baseUrl();
    const DriveEndpoints endpoints{QUrl(base), QUrl(base + QStringLiteral("/o/oauth2/auth")),
                                   QUrl(base + QStringLiteral("/o/oauth2/token"))};
    DriveClient client(endpoints, std::make_shared<SessionAuthorizer>(endpoints.tokenUrl));
    DriveExportJob job(DriveStore(*gDBAccess), &client);
    ExportEnd end;
    runExport(job, notes, end);
    for (const QString& t : titles)
        EXPECT_LE(documents(t), 1) << t.toStdString();
    EXPECT_EQ(documents("Milk"), 1);
    if (end.ending == DriveExportJob::Ending::Finished) {
        for (const QString& t : titles)
            EXPECT_EQ(documents(t), 1) << t.toStdString();
        EXPECT_EQ(job.created().size(), 3);
    } else {
        EXPECT_EQ(end.ending, DriveExportJob::Ending::Failed);
        EXPECT_EQ(end.error.httpStatus, row.status) << "the service's answer is told";
        EXPECT_TRUE(job.uploadError());
        EXPECT_EQ(documents("Call the plumber"), 0) << "the rest of the export is dropped";
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ExportAnsweredErrorTest, ::testing::ValuesIn(kExportErrors),
                         [](const ::testing::TestParamInfo<ExportError>& info) { return std::string(info.param.name); });

} // namespace
