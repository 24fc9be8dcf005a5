// Notes fetched ahead of the engine: handed over in order with their pictures
// as files, nothing left behind for notes skipped or never taken, and a
// failed or rate-limited call ending the read-ahead without a wait or a
// second try.
#include "TransferFixture.h"

#include "evernote/bodies/NoteReadAhead.h"

#include "platform/core/Clock.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace {

// seed puts notes on the service and records their guids in list order, start builds a read-ahead
// over those items, and the tests then ask for notes by guid. newPictures compares the image
// folder with the list taken in SetUp, which shows the files that stay behind.
class NoteReadAheadTest : public TransferFixture {
protected:
    void SetUp() override
    {
        TransferFixture::SetUp();
        before = filesIn("image");
    }

    // count notes on the service, every other one with a picture.
    std::vector<NoteReadAhead::Item> seed(int count)
    {
        std::vector<NoteReadAhead::Item> items;
        for (int i = 0; i < count; ++i) {
            QList<ServicePicture> pictures;
            // Notes 0, 2, 4 and so on get a picture, so seven notes carry four and five notes
            // carry three. The hue moves by 40 with i, which keeps the pictures of one seed
            // different from each other.
            if (i % 2 == 0)
                pictures.append({pictureData(QColor::fromHsv(i * 40, 200, 200))});
            // guids is appended to, so a test that seeds twice has to clear it first or its
            // indexes point at the earlier notes.
            guids.push_back(serviceNote(QStringLiteral("ahead %1").arg(i), QStringLiteral("text %1").arg(i), pictures));
            items.push_back({guids.back(), true});
        }
        return items;
    }

    // Tests that count calls, or need the nth call to belong to a known note, pass one worker;
    // with several the order of the calls is not fixed.
    std::unique_ptr<NoteReadAhead> start(std::vector<NoteReadAhead::Item> items, int workers = 3,
                                         std::function<bool()> stop = {})
    {
        return std::make_unique<NoteReadAhead>(*client, text, std::move(items), std::move(stop), workers, 2);
    }

    // The picture files written since the test began.
    QStringList newPictures() const
    {
        QStringList out;
        for (const QString& name : filesIn("image"))
            if (!before.contains(name))
                out << name;
        return out;
    }

    std::vector<std::string> guids;
    QStringList before;
};

// Three workers fetch at once, yet the notes are taken in list order, each with its own text and
// pictures.
TEST_F(NoteReadAheadTest, NotesComeInOrderWithTheirPicturesWritten)
{
    auto ahead = start(seed(7));
    QStringList kept;
    for (int i = 0; i < 7; ++i) {
        std::optional<NoteReadAhead::Ready> r = ahead->take(guids[size_t(i)]);
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->note.guid, guids[size_t(i)]);
        EXPECT_EQ(r->note.title, "ahead " + std::to_string(i));
        ASSERT_TRUE(r->prepared) << i;
        EXPECT_EQ(r->parsed.text.startsWith(QStringLiteral("text %1").arg(i)), true) << i;
        EXPECT_EQ(r->fetched.paths.size(), i % 2 == 0 ? 1 : 0) << i;
        for (const QString& path : r->fetched.paths)
            EXPECT_TRUE(QFile::exists(path)) << i;
        kept += r->fetched.paths;
        // Takes the files over. Without this call they would go away with the Ready, as the next
        // test shows.
        r->keepFiles();
    }
    EXPECT_FALSE(ahead->take(guids[0])) << "a note is handed over once";
    // The read-ahead is destroyed before the files are counted, so its own clean-up has run and
    // must have spared the four that were taken over.
    ahead.reset();
    EXPECT_EQ(newPictures().size(), 4);
    for (const QString& path : kept)
        EXPECT_TRUE(QFile::exists(path)) << "taken over by the caller";
}

// Of six notes, 0, 2 and 4 have a picture, and only the file of note 0 is taken over. Note 3 has
// none; taking it moves the read-ahead past note 2, which can then no longer be had.
TEST_F(NoteReadAheadTest, SkippedAndUntakenNotesLeaveNoFiles)
{
    auto ahead = start(seed(6));
    std::optional<NoteReadAhead::Ready> first = ahead->take(guids[0]);
    ASSERT_TRUE(first && first->fetched.paths.size() == 1);
    const QString keptName = QFileInfo(first->fetched.paths.at(0)).fileName();
    first->keepFiles();
    // 1 and 2 (with a picture) skipped; 3 taken but dropped; 4 and 5 never asked for.
    std::optional<NoteReadAhead::Ready> third = ahead->take(guids[3]);
    ASSERT_TRUE(third);
    EXPECT_FALSE(ahead->take(guids[2])) << "behind the last note taken";
    EXPECT_FALSE(ahead->take("not-on-the-list"));
    third.reset();
    // Note 4 may have been fetched by now although nobody asked for it, so its picture must go
    // when the read-ahead ends.
    ahead.reset();
    EXPECT_EQ(newPictures(), QStringList({keptName}));
}

// nth counts calls of the named method. The third getNote is note 2; the second picture is also
// that of note 2, because note 1 has none. Notes before firstMissing are still handed over, and
// from there on take returns nothing.
TEST_F(NoteReadAheadTest, AFailedCallEndsTheReadAheadThere)
{
    struct Case {
        const char* what;
        const char* method;
        int nth;
        FakeNoteService::FaultPlan plan;
        int firstMissing;
    } cases[] = {
        {"a note that cannot be fetched", "getNote", 3, faultOf(FakeNoteService::Fault::Http500), 2},
        {"a picture refused by the rate limit", "getResourceByHash", 2,
         faultOf(FakeNoteService::Fault::RateLimit, 0, "", 600), 2},
        {"a system exception on the first note", "getNote", 1,
         faultOf(FakeNoteService::Fault::SystemException, 1, "boom"), 0},
    };
    for (const Case& c : cases) {
        guids.clear();
        const auto items = seed(5);
        service.injectFault(c.method, c.nth, c.plan);
        // The service's call count runs on from row to row, so the check uses the difference. It
        // must equal nth: the failing call is the last one made.
        const int callsBefore = service.callCount(c.method);
        const double clock = Clock::now();
        auto ahead = start(items, 1);
        for (int i = 0; i < 5; ++i) {
            // Each Ready is dropped at the end of its round without keepFiles, so the picture of
            // note 0 must be gone as well when newPictures is checked.
            std::optional<NoteReadAhead::Ready> r = ahead->take(guids[size_t(i)]);
            EXPECT_EQ(r.has_value(), i < c.firstMissing) << c.what << " " << i;
        }
        ahead.reset();
        EXPECT_EQ(service.callCount(c.method) - callsBefore, c.nth) << c.what << ": asked once, no second try";
        EXPECT_EQ(Clock::now(), clock) << c.what << ": the rate limit is left to the engine";
        EXPECT_TRUE(newPictures().isEmpty()) << c.what;
    }
}

// The stalled call belongs to the first note, so take has nothing to hand over and must come back
// because of the stop.
TEST_F(NoteReadAheadTest, AStopEndsACallInFlight)
{
    const auto items = seed(3);
    service.injectFault("getNote", 1, faultOf(FakeNoteService::Fault::Stall, 0, "", 30));
    // Atomic, because the test sets it while the read-ahead may be asking from another thread. It
    // is declared before the read-ahead, whose callback refers to it, and so outlives it.
    std::atomic<bool> stopped{false};
    auto ahead = start(items, 1, [&] { return stopped.load(); });
    stopped = true;
    // Returns once the stalled call gave up, long before the service answers.
    EXPECT_FALSE(ahead->take(guids[0]));
    ahead.reset();
    EXPECT_TRUE(newPictures().isEmpty());
}

} // namespace
