// Listing every Drive document: all pages whatever the client's paging, the
// trash left out, and a failure that says so.

#include "OneWayFixture.h"

#include "drive/oneway/DriveDocumentListing.h"

namespace {

// Fills the fake Drive with documents and runs a listing against it to its end, keeping what the
// callbacks delivered for the tests to check.
class DocumentListingTest : public OneWayFixture {
protected:
    void addDocuments(int n)
    {
        for (int i = 0; i < n; ++i)
            fake->addFile({{}, QStringLiteral("Doc %1").arg(i), {}, kDriveDocumentMimeType, false, {}, {}, {"root"},
                           {}, {}, 0});
    }
    struct Listed {
        QList<QList<DriveFile>> pages;
        DriveError error;
        // Counted rather than flagged, so that a listing that ended twice would show.
        int ends = 0;
        int documents() const
        {
            int n = 0;
            for (const auto& p : pages)
                n += int(p.size());
            return n;
        }
    };
    // The callbacks write into out by reference, so it has to live until the listing has ended;
    // the wait below holds the caller until then.
    void list(Listed& out)
    {
        DriveDocumentListing::listAll(
            service.get(), &context, [&out](const QList<DriveFile>& page) { out.pages.append(page); },
            [&out](const DriveError& e) {
                out.error = e;
                ++out.ends;
            });
        ASSERT_EVENTUALLY_WITHIN(out.ends > 0, 20000);
    }
};

} // namespace

TEST_F(DocumentListingTest, EveryPageIsListedWhateverThePagingSwitch)
{
    addDocuments(11);
    // One trashed document and one live spreadsheet: of the 13 files, only the 11 documents added
    // above may be listed.
    fake->addFile({{}, "Gone", {}, kDriveDocumentMimeType, true, {}, {}, {"root"}, {}, {}, 0});
    fake->addFile({{}, "Sheet", {}, "application/vnd.google-apps.spreadsheet", false, {}, {}, {"root"}, {}, {}, 0});
    fake->setPageCap(3);
    for (bool autoPaging : {false, true}) {
        service->setAutoPaging(autoPaging);
        // Drops the previous round's requests, so the first list query checked below belongs to
        // this round.
        fake->clearRequests();
        Listed out;
        list(out);
        EXPECT_FALSE(out.error) << out.error.toString().toStdString();
        EXPECT_EQ(out.documents(), 11) << autoPaging;
        // With a cap of 3, the 11 documents come as 3, 3, 3 and 2, so four pages; with auto paging
        // on they arrive together as one.
        EXPECT_EQ(out.pages.size(), autoPaging ? 1 : 4);
        for (const auto& page : out.pages)
            for (const DriveFile& f : page)
                EXPECT_EQ(f.mimeType, kDriveDocumentMimeType);
        EXPECT_EQ(out.ends, 1);
        EXPECT_TRUE(fake->listQueries().first().contains("trashed=false"));
    }
}

TEST_F(DocumentListingTest, AFailureOnALaterPageEndsTheListingWithTheError)
{
    addDocuments(7);
    fake->setPageCap(3);
    service->setAutoPaging(false);
    // The second list request fails once with a 500. Seven documents at three a page need three
    // requests, so the failure falls mid-listing, and the page already delivered stays with the
    // caller.
    fake->addFault({"GET", "/drive/v2/files", 2, 1, 500, "backendError"});
    Listed out;
    list(out);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error.httpStatus, 500);
    EXPECT_EQ(out.pages.size(), 1);
    EXPECT_EQ(DriveDocumentListing::failureKey(out.error), "30_10");
}

// Three groups: no connection or a timeout, a refused or failed sign-in, and any other HTTP
// answer, where 400 and 500 share a key.
TEST_F(DocumentListingTest, FailureKeys)
{
    struct Case {
        DriveError error;
        const char* key;
    } cases[] = {
        {DriveError::transport(kCannotConnectCode, "refused"), "30_09"},
        {DriveError::transport(kTimedOutCode, "timeout"), "30_09"},
        {DriveError::fromHttp(401, {}), "30_11"},
        {DriveError::fromHttp(403, {}), "30_11"},
        {DriveError::sdk(kSignInFailedCode), "30_11"},
        {DriveError::fromHttp(400, {}), "30_10"},
        {DriveError::fromHttp(500, {}), "30_10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveDocumentListing::failureKey(c.error), c.key) << c.error.toString().toStdString();
}
