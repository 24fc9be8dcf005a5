// The export of three notes whose second insert loses its connection before
// the request went out, before its answer or in the middle of it, the network
// back at once or down: no note is on Drive twice, and the export says it is
// complete only when every note is there once.

#include "OneWayFixture.h"

#include "LostCalls.h"

namespace {

struct ExportCall {
    const char* name;
};

constexpr ExportCall kExportCalls[] = {{"exportInsert"}};

using Row = std::tuple<ExportCall, LostCallPlace>;

class ExportLostCallTest : public OneWayFixture, public ::testing::WithParamInterface<Row> {
protected:
    ExportLostCallTest() { throughRelay = true; }

    int documents(const QString& title) const
    {
        int n = 0;
        for (const FakeDriveFile& f : fake->files())
            n += f.mimeType == kDriveDocumentMimeType && !f.trashed && f.title == title ? 1 : 0;
        return n;
    }
};

TEST_P(ExportLostCallTest, NoNoteTwiceAndCompleteOnlyWhenAllWent)
{
    const LostCallPlace place = std::get<1>(GetParam());
    const QStringList titles = {"Milk", "Plant tulip bulbs", "Call the plumber"};
    QList<Data_Note> notes;
    for (const QString& t : titles)
        notes << *gDBAccess->getNoteWithIdx(addNote(0, t, t + "\nsoon"));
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
    }
}

INSTANTIATE_TEST_SUITE_P(Places, ExportLostCallTest,
                         ::testing::Combine(::testing::ValuesIn(kExportCalls), ::testing::ValuesIn(kLostCallPlaces)),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return lostCallName(std::get<0>(info.param), std::get<1>(info.param));
                         });

} // namespace
