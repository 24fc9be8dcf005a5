// Runs that bring documents down while the next document is already asked
// for: the notes are stored in the order their exports were asked for, each
// once; a document that cannot be read or stored fails the run, keeps the
// change id and is met again; a stop while a read is out leaves no note half
// stored and no picture file behind.

#include "EngineFixture.h"
#include "WorkGate.h"

#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/core/DelayedCall.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

constexpr int kDocuments = 6;

QString title(int i) { return QStringLiteral("Doc %1").arg(i); }

} // namespace

class ReceivingRunTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        const QString folder = DataHome::quiloFolder() + QStringLiteral("/image");
        QDir().mkpath(folder);
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(folder + QStringLiteral("/source.jpg"), "JPG"));
        QFile bad(folder + QStringLiteral("/bad.jpg"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("this is no picture at all");
        bad.close();
        already_ = pictureFiles();
    }

    // The image folder's downloaded pictures.
    static QStringList pictureFiles()
    {
        return QDir(DataHome::quiloFolder() + QStringLiteral("/image"))
            .entryList({QStringLiteral("img_*")}, QDir::Files, QDir::Name);
    }

    // A document with one photo, as the app would have sent it.
    DocxNoteSource source(int i, const QString& picture = QStringLiteral("source.jpg")) const
    {
        DocxNoteSource s;
        s.info.setHtml(0x1);
        s.text = title(i) + QStringLiteral("\nbody of ") + title(i) + QLatin1Char('\n');
        s.attachinfo = QStringLiteral("IMAGE|%1").arg(s.text.size());
        s.image = picture;
        return s;
    }

    // Doc 1 .. Doc n in the root; badOne (if any) with a picture that is no
    // picture. Their Drive ids by number.
    QHash<QString, QString> addDocuments(int badOne = 0, int n = kDocuments)
    {
        QHash<QString, QString> ids;
        for (int i = 1; i <= n; ++i) {
            Clock::advance(1);
            ids.insert(title(i), addDocument(rootId, title(i),
                                             source(i, i == badOne ? QStringLiteral("bad.jpg") : QStringLiteral("source.jpg"))));
        }
        return ids;
    }

    // The titles of the documents whose exports were asked for, in order.
    QStringList exportOrder(const QHash<QString, QString>& ids) const
    {
        QStringList out;
        for (const FakeDriveRequest& r : fake->requests()) {
            if (r.method != QLatin1String("GET") || !r.path.startsWith(QLatin1String("/export/")))
                continue;
            const QString id = r.path.mid(8);
            out.append(ids.key(id));
        }
        return out;
    }

    // The local notes' titles in the order they were stored.
    static QStringList storedOrder()
    {
        const QString all = scalar(QStringLiteral("SELECT group_concat(title, '|') FROM (SELECT title FROM note ORDER BY idx)"));
        return all.isEmpty() ? QStringList() : all.split(QLatin1Char('|'));
    }

    // Every stored note has account 1's row linked to its document: nothing
    // was half stored.
    static void expectWhole()
    {
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM note")),
                  count(QStringLiteral("SELECT COUNT(*) FROM syncnote_google WHERE useridx = 1 AND servnoteid <> '' "
                                       "AND localnoteid IN (SELECT idx FROM note)")));
    }

    // The downloaded picture files are exactly the ones the notes name.
    void expectPicturesMatchNotes() const
    {
        QStringList named;
        const QString idxs = scalar(QStringLiteral("SELECT group_concat(idx, ',') FROM note"));
        for (const QString& idx : idxs.split(QLatin1Char(','), Qt::SkipEmptyParts))
            named += gDBAccess->getNoteAttachImage(idx.toInt()).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        QStringList files = pictureFiles();
        for (const QString& f : already_)
            files.removeOne(f);
        named.sort();
        EXPECT_EQ(files.join(QLatin1Char(' ')).toStdString(), named.join(QLatin1Char(' ')).toStdString());
    }

    QStringList already_;   // there before the run
};

struct ReceivingFault {
    const char* name;
    bool badPicture;   // else the store refuses the note
};

class ReceivingFaultTest : public ReceivingRunTest, public ::testing::WithParamInterface<ReceivingFault> {};

TEST_P(ReceivingFaultTest, AFailureInTheMiddleFailsTheRunAndTheDocumentIsMetAgain)
{
    const bool badPicture = GetParam().badPicture;
    const QHash<QString, QString> ids = addDocuments(badPicture ? 3 : 0);
    if (!badPicture)
        sql(QStringLiteral("CREATE TRIGGER refuse_doc3 BEFORE INSERT ON note WHEN NEW.title = 'Doc 3' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const int countBefore = storedAccount().lastupdatecount();

    EXPECT_EQ(runSync(), SyncResult::Failed);
    EXPECT_EQ(storedAccount().lastupdatecount(), countBefore);
    // Every document was asked for once, in order; the others are stored in
    // that order, each once.
    const QStringList asked = exportOrder(ids);
    EXPECT_EQ(asked.size(), kDocuments);
    QStringList expected = asked;
    expected.removeAll(title(3));
    EXPECT_EQ(storedOrder(), expected);
    expectWhole();
    expectPicturesMatchNotes();

    // Mended, the next run brings the document and nothing twice.
    if (badPicture) {
        FakeDriveFile f = *fake->file(ids.value(title(3)));
        f.content = docxOf(source(3));
        fake->addFile(f);
    } else {
        sql(QStringLiteral("DROP TRIGGER refuse_doc3"));
    }
    EXPECT_EQ(runSync(), SyncResult::Done);
    EXPECT_GT(storedAccount().lastupdatecount(), countBefore);
    QStringList titles = storedOrder();
    EXPECT_EQ(titles.size(), kDocuments);
    EXPECT_EQ(titles.last(), title(3));
    titles.sort();
    for (int i = 1; i <= kDocuments; ++i)
        EXPECT_EQ(titles.count(title(i)), 1) << i;
    expectWhole();
    expectPicturesMatchNotes();
}

INSTANTIATE_TEST_SUITE_P(Faults, ReceivingFaultTest,
                         ::testing::Values(ReceivingFault{"badPicture", true}, ReceivingFault{"storeRefuses", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceivingRunTest, AStopWhileAReadIsOutLeavesNothingHalfStored)
{
    const QHash<QString, QString> ids = addDocuments();
    // The fourth export hangs until the stop ends its call.
    fake->addFault({QStringLiteral("GET"), QStringLiteral("/export/"), 4, 1, 0, {}, true});
    const int countBefore = storedAccount().lastupdatecount();
    const qsizetype before = reports.results.size();
    engine->start(storedAccount());
    ASSERT_TRUE(advanceUntil([&] { return requestsTo("GET", "/export/") >= 4; }));
    engine->forceTerminate();
    ASSERT_TRUE(advanceUntil([&] { return !engine->syncing; }));
    QTest::qWait(50);
    const QList<int> got = reports.results.mid(before);
    EXPECT_EQ(got.count(SyncResult::Done), 1);
    EXPECT_EQ(storedAccount().lastupdatecount(), countBefore);
    // What was stored is whole and comes first in the order asked for.
    const QStringList stored = storedOrder();
    EXPECT_LE(stored.size(), 3);
    EXPECT_EQ(stored, exportOrder(ids).mid(0, stored.size()));
    expectWhole();
    expectPicturesMatchNotes();

    // The next run brings the rest, nothing twice.
    EXPECT_EQ(runSync(), SyncResult::Done);
    QStringList titles = storedOrder();
    titles.sort();
    QStringList all;
    for (int i = 1; i <= kDocuments; ++i)
        all.append(title(i));
    EXPECT_EQ(titles, all);
    expectWhole();
    expectPicturesMatchNotes();
}

TEST_F(ReceivingRunTest, TerminatingWhileAReadIsOutLeavesNoPictureBehind)
{
    addDocuments();
    fake->addFault({QStringLiteral("GET"), QStringLiteral("/export/"), 3, 1, 0, {}, true});
    engine->start(storedAccount());
    ASSERT_TRUE(advanceUntil([&] { return requestsTo("GET", "/export/") >= 3; }));
    EXPECT_TRUE(engine->terminateSync());
    EXPECT_FALSE(engine->syncing);
    EXPECT_LE(count(QStringLiteral("SELECT COUNT(*) FROM note")), 2);
    expectWhole();
    expectPicturesMatchNotes();
}

TEST_F(ReceivingRunTest, AHeldReaderLetsOnlyAFewDocumentsBeAskedForAhead)
{
    constexpr int kMany = 12;
    const QHash<QString, QString> ids = addDocuments(0, kMany);
    auto gate = std::make_shared<WorkGate>();
    engine->beforeExportRead = [gate] { gate->wait(); };
    struct Opener {
        std::shared_ptr<WorkGate> gate;
        ~Opener() { gate->release(); }   // a failed check must not leave the reader held
    } opener{gate};

    const qsizetype before = reports.results.size();
    engine->start(storedAccount());
    ASSERT_TRUE(advanceUntil([&] { return requestsTo("GET", "/export/") >= 9; }));
    // The first read is held: the eight after it are asked for, no more,
    // one at a time, and nothing is stored yet.
    for (int i = 0; i < 100; ++i) {
        DelayedCall::advance(0.05);
        QTest::qWait(2);
    }
    EXPECT_EQ(requestsTo("GET", "/export/"), 9);
    EXPECT_EQ(gate->entered.load(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM note")), 0);
    EXPECT_TRUE(engine->syncing);

    gate->release();
    ASSERT_TRUE(advanceUntil([&] {
        return !engine->syncing && reports.results.mid(before).count(SyncResult::Started) < reports.results.size() - before;
    }));
    const QList<int> got = reports.results.mid(before);
    EXPECT_EQ(got.count(SyncResult::Done), 1);
    EXPECT_EQ(got.count(SyncResult::Failed), 0);
    // Each document asked for once, in the order of the queue; the notes
    // stored in that order.
    const QStringList asked = exportOrder(ids);
    EXPECT_EQ(asked.size(), kMany);
    EXPECT_EQ(storedOrder(), asked);
    expectWhole();
    expectPicturesMatchNotes();
}
