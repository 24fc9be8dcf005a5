// The export of three notes whose second insert the service answers with an
// error: after Drive made the document or before, a passing answer or one
// that persists, the root readable or not. Each note ends on Drive at most
// once and is told as it ended: exported, not exported, or perhaps exported;
// the service's answer is told as its answer.

#include "ExportErrors.h"
#include "OneWayFixture.h"

#include "drive/oneway/DriveOneWayRun.h"
#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "sync/oneway/OneWayJob.h"

#include <QFile>

namespace {

class ExportAnswersTest : public OneWayFixture {
protected:
    void SetUp() override
    {
        OneWayFixture::SetUp();
        notes = notesTitled(titles);
    }
    QList<DriveExportJob::Outcome> outcomes(const DriveExportJob& job) const
    {
        QList<DriveExportJob::Outcome> out;
        for (const DriveExportJob::NoteOutcome& o : job.outcomes())
            out << o.outcome;
        return out;
    }
    // The note document each insert sends, left in the pictures folder.
    static bool documentLeft() { return QFile::exists(DataHome::quiloFolder() + "/image/note.docx"); }

    const QStringList titles = {"Milk", "Plant tulip bulbs", "Call the plumber"};
    QList<Data_Note> notes;
};

class ExportPassingAnswerTest : public ExportAnswersTest, public ::testing::WithParamInterface<ExportError> {};

// One passing answer: the document the insert made is found and taken, an
// insert not carried out goes again after a wait; every note is on Drive once
// and the export is complete.
TEST_P(ExportPassingAnswerTest, EveryNoteOnceAndTheExportComplete)
{
    const ExportError& row = GetParam();
    failSecondInsert(row.status, row.reason, row.acted, 1);
    DriveExportJob job(DriveStore(*gDBAccess), service.get());
    job.setRepeatWaitMs(20);
    ExportEnd end;
    runExport(job, notes, end);
    EXPECT_EQ(end.ending, DriveExportJob::Ending::Finished) << end.error.toString().toStdString();
    for (const QString& t : titles)
        EXPECT_EQ(documents(t), 1) << t.toStdString();
    EXPECT_EQ(job.created().size(), 3);
    EXPECT_EQ(outcomes(job), QList<DriveExportJob::Outcome>(3, DriveExportJob::Outcome::Exported));
    EXPECT_FALSE(job.uploadError());
    EXPECT_FALSE(documentLeft());
}

INSTANTIATE_TEST_SUITE_P(Answers, ExportPassingAnswerTest, ::testing::ValuesIn(kExportErrors),
                         [](const ::testing::TestParamInfo<ExportError>& info) { return std::string(info.param.name); });

// How an insert's failure ends and what is told of each note.
struct Ending {
    const char* name;
    int status;
    const char* reason;
    bool acted;
    bool rootUnreadable;                 // the root cannot be listed after the failure
    DriveExportJob::Outcome second;      // the second note's outcome
    const char* toldOfSecond;            // the line naming it
};

const Ending kEndings[] = {
    {"503PersistsBeforeActing", 503, "backendError", false, false, DriveExportJob::Outcome::NotExported,
     "ow_not_exported"},
    {"429PersistsBeforeActing", 429, "rateLimitExceeded", false, false, DriveExportJob::Outcome::NotExported,
     "ow_not_exported"},
    {"503AfterActingRootUnreadable", 503, "backendError", true, true, DriveExportJob::Outcome::PerhapsExported,
     "ow_perhaps_exported"},
    {"500BeforeActingRootUnreadable", 500, "backendError", false, true, DriveExportJob::Outcome::PerhapsExported,
     "ow_perhaps_exported"},
    {"400Refused", 400, "badRequest", false, false, DriveExportJob::Outcome::NotExported, "ow_not_exported"},
};

class ExportFailedAnswerTest : public ExportAnswersTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(ExportFailedAnswerTest, EachNoteToldAsItEndedAndTheAnswerAsAnswered)
{
    const Ending& row = GetParam();
    failSecondInsert(row.status, row.reason, row.acted, 100);
    if (row.rootUnreadable) {
        // Listed before each insert (first and second), then not.
        FakeDriveFault list;
        list.method = QStringLiteral("GET");
        list.pathPart = QStringLiteral("/drive/v2/files");
        list.nth = 3;
        list.times = 100;
        list.status = 500;
        list.reason = QStringLiteral("backendError");
        fake->addFault(list);
    }
    OneWayProgress progress;
    DriveStore store(*gDBAccess);
    const OneWayResult result = DriveOneWayRun::exportNotes(store, service.get(), notes, progress);
    EXPECT_EQ(result.ending, OneWayEnding::Failed);
    EXPECT_TRUE(result.answered) << "the service answered";
    EXPECT_EQ(documents("Milk"), 1);
    EXPECT_EQ(documents("Plant tulip bulbs"), row.acted ? 1 : 0);
    EXPECT_EQ(documents("Call the plumber"), 0) << "the rest of the export is dropped";
    const QString& text = result.errorText;
    EXPECT_TRUE(text.contains(QStringLiteral("(HTTP %1)").arg(row.status))) << text.toStdString();
    EXPECT_TRUE(text.contains(LocalizedString("ow_exported").arg("\"Milk\""))) << text.toStdString();
    const QString second = row.second == DriveExportJob::Outcome::NotExported
        ? LocalizedString(row.toldOfSecond).arg("\"Plant tulip bulbs\", \"Call the plumber\"")
        : LocalizedString(row.toldOfSecond).arg("\"Plant tulip bulbs\"");
    EXPECT_TRUE(text.contains(second)) << text.toStdString();
    EXPECT_FALSE(text.contains("More Info")) << text.toStdString();
    EXPECT_FALSE(text.contains("visit")) << text.toStdString();
    EXPECT_FALSE(text.contains(LocalizedString("18_03"))) << "not a lost connection";
    EXPECT_FALSE(documentLeft());
}

INSTANTIATE_TEST_SUITE_P(Endings, ExportFailedAnswerTest, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

} // namespace
