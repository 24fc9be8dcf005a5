// The service refuses an upload: the error entries, the run's flags, and a
// row that keeps its change bits.
#include "TransferFixture.h"

namespace {

class UploadFaultTest : public TransferFixture {
protected:
    int bitsOf(int idx) { return gDBAccess->getNoteFromSyncDBByLocalNoteIdx(idx, a1)->beLUpdated(); }
};

TEST_F(UploadFaultTest, Table)
{
    using F = FakeNoteService::Fault;
    struct Case {
        const char* what;
        FakeNoteService::FaultPlan plan;
        int code;          // of the error entry; -1 for none
        bool named;        // the entry names the note (else the list's idx stays 0)
        bool limit, exception;
    } cases[] = {
        {"quota reached", faultOf(F::UserException, 7, "Accounting.uploadLimit"), 7, true, true, false},
        {"another user exception", faultOf(F::UserException, 2, "Note.title"), 2, true, false, false},
        {"a system exception", faultOf(F::SystemException, 1, "internal"), 1, true, false, true},
        {"not found", faultOf(F::NotFound, 0, "Note.notebookGuid"), 103, false, false, false},
        // An answer that is no message of the service's: this note's failure.
        {"a garbage answer", faultOf(F::Garbage), 103, true, false, false},
        {"an HTTP error status", faultOf(F::HttpStatus, 500), 103, true, false, false},
        // A lost connection: nothing filed here, the run ends and says so.
        {"a dropped connection", faultOf(F::DropConnection), -1, false, false, false},
    };
    for (const Case& c : cases) {
        engine->syncErrors.clear();
        engine->isLimitError = false;
        engine->abortSync = false;
        engine->isExceptionError = false;
        const int idx = addLocalNote({"Fails", "text", 0});
        Data_SyncNote row = newRow(idx);
        service.injectFault("createNote", 1, c.plan);
        EXPECT_FALSE(transfer->uploadNote(row, QString::fromStdString(notebook), true)) << c.what;
        EXPECT_EQ(bitsOf(idx), 1) << c.what;
        EXPECT_TRUE(handedUsns.empty());
        EXPECT_EQ(bool(engine->isLimitError), c.limit) << c.what;
        EXPECT_EQ(bool(engine->abortSync), c.limit) << c.what;
        EXPECT_EQ(bool(engine->isExceptionError), c.exception) << c.what;
        if (c.code < 0) {
            EXPECT_TRUE(engine->syncErrors.isEmpty()) << c.what;
            continue;
        }
        ASSERT_EQ(engine->syncErrors.size(), 1) << c.what;
        const auto& list = engine->syncErrors.at(0);
        ASSERT_TRUE(list->noteList) << c.what;
        ASSERT_EQ(list->noteList->size(), 1);
        const SyncError& e = list->noteList->at(0);
        EXPECT_EQ(e.errorCode, c.code) << c.what;
        EXPECT_EQ(e.extraInfo, "Fails") << c.what;
        EXPECT_EQ(e.erroridx, c.named ? idx : 0) << c.what;
    }
}

// A note over the free accounts' size limit: refused before it is sent for a
// free account, sent for an account whose own limits (a premium one's) take it.
TEST_F(UploadFaultTest, TheAccountsOwnSizeLimitsDecide)
{
    // A picture of 26 MB: its JPEG, then bytes a decoder never reads.
    QByteArray big = pictureData(Qt::red);
    big.append(QByteArray(26 * 1024 * 1024, 'p'));
    ASSERT_TRUE(writePicture(picturePath("image", "big.jpg"), big));
    const struct {
        const char* what;
        int64_t accountMax;   // 0: the free accounts' limits
        bool sent;
    } cases[] = {
        {"free account", 0, false},
        {"premium account", 40ll * 1024 * 1024, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.accountMax) {
            std::lock_guard<std::mutex> lock(service.account().mutex());
            service.account().setNoteSizeMax(c.accountMax);
            service.account().setResourceSizeMax(c.accountMax);
        }
        makeTransfer();   // a new run reads the account's limits again
        engine->syncErrors.clear();
        const int creates = service.callCount("createNote");
        const int idx = addLocalNote({"Big", "ab", 0x1, "big.jpg", {}, {}, "IMAGE|1"});
        Data_SyncNote row = newRow(idx);
        const auto created = transfer->uploadNote(row, QString::fromStdString(notebook), false);
        EXPECT_EQ(created.has_value(), c.sent);
        EXPECT_EQ(service.callCount("createNote") - creates, c.sent ? 1 : 0);
        if (c.sent) {
            EXPECT_TRUE(engine->syncErrors.isEmpty());
            std::lock_guard<std::mutex> lock(service.account().mutex());
            const auto stored = service.account().notes().find(created->guid);
            ASSERT_NE(stored, service.account().notes().end());
            ASSERT_EQ(stored->second.resources.size(), size_t(1));
            EXPECT_EQ(stored->second.resources[0].data.body.size(), size_t(big.size()));
        } else {
            ASSERT_EQ(engine->syncErrors.size(), 1);
            EXPECT_EQ(engine->syncErrors.at(0)->noteList->at(0).errorCode, 6);   // LIMIT_REACHED
        }
    }
}

TEST_F(UploadFaultTest, RateLimitedCreateIsMadeAgain)
{
    const int idx = addLocalNote({"Later", "text", 0});
    Data_SyncNote row = newRow(idx);
    service.injectFault("createNote", 1, faultOf(FakeNoteService::Fault::RateLimit, 0, "", 2));
    const auto created = transfer->uploadNote(row, QString::fromStdString(notebook), false);
    ASSERT_TRUE(created);
    EXPECT_EQ(service.callCount("createNote"), 2);
    EXPECT_EQ(bitsOf(idx), 0);
}

TEST_F(UploadFaultTest, UpdateRefusedKeepsTheRow)
{
    const int idx = addLocalNote({"U", "text", 0});
    Data_SyncNote row = newRow(idx);
    const auto created = transfer->uploadNote(row, QString::fromStdString(notebook), false);
    ASSERT_TRUE(created);
    row = *gDBAccess->getNoteFromSyncDBByLocalNoteIdx(idx, a1);
    row.setBeLUpdated(2);
    ASSERT_TRUE(row.updateToDB(2));
    edam::Note copy = metadataOf(created->guid);
    service.injectFault("updateNote", 1, faultOf(FakeNoteService::Fault::SystemException, 3, "busy"));
    EXPECT_FALSE(transfer->upload2Note(row, *gDBAccess->getNoteWithIdx(idx), copy, true));
    EXPECT_EQ(bitsOf(idx), 2);
    EXPECT_TRUE(engine->isExceptionError);
    ASSERT_EQ(engine->syncErrors.size(), 1);
    EXPECT_EQ(engine->syncErrors.at(0)->noteList->at(0).errorCode, 3);
}

} // namespace
