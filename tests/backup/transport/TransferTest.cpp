// Two endpoints over loopback: packages of every block shape, a whole note
// with its pictures, refusals on both sides, broken peers, the sender's time
// limit, a session lost mid-way and a refused connection.

#include "TransferFixture.h"

#include "Eventually.h"
#include "backup/BackupPaths.h"
#include "backup/transport/TransferMessages.h"
#include "platform/core/Clock.h"
#include "platform/core/DelayedCall.h"
#include "platform/core/Strings.h"
#include "store/TagText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

using namespace TransferMessages;

const QString kFailedText() { return LocalizedString("35_09"); }
const QString kUnknownKindText() { return LocalizedString("35_10"); }

// Packages of given bytes instead of notes: the receiver keeps what arrived.
struct RawPackages {
    QMutex lock;
    QList<QByteArray> arrived;
};

void useRawPackages(TransferTest* /*unused*/, Endpoint& sender, Endpoint& receiver, QByteArray bytes,
                    std::shared_ptr<RawPackages> sink)
{
    sender.protocol().setPackageMaker([bytes](int, const QString& path, double) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        TransferPackage::Built b;
        if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) {
            b.ok = true;
            b.title = QStringLiteral("raw");
        }
        return b;
    });
    receiver.protocol().setImporter([sink](const QString& package, const QString& temp) {
        QFile f(package);
        TransferPackage::Imported r;
        if (f.open(QIODevice::ReadOnly)) {
            QMutexLocker l(&sink->lock);
            sink->arrived << f.readAll();
            r.ok = true;
            r.title = QStringLiteral("raw");
        }
        QFile::remove(package);
        QDir(temp).removeRecursively();
        return r;
    });
}

TEST_F(TransferTest, PackagesOfEveryBlockShapeArriveWhole)
{
    connectBoth();
    struct Case {
        qsizetype size;
        int blocks;
    };
    for (const Case c : {Case{1, 1}, Case{1024, 1}, Case{1025, 2}, Case{2048, 2}, Case{5000, 5}}) {
        SCOPED_TRACE(c.size);
        auto sink = std::make_shared<RawPackages>();
        const QByteArray bytes = testBytes(c.size, quint32(c.size));
        useRawPackages(this, left, right, bytes, sink);
        QList<int> blockSizes;
        left.protocol().setBlockFilter([&blockSizes](int, const QByteArray& b) {
            blockSizes << int(b.size());
            return b;
        });
        const int before = left.sendsFinished;
        ASSERT_TRUE(left.protocol().sendNote(1, "raw"));
        ASSERT_EVENTUALLY(left.sendsFinished == before + 1);
        EXPECT_EQ(blockSizes.size(), c.blocks);
        EXPECT_EQ(blockSizes.last(), c.size - (c.blocks - 1) * 1024);
        ASSERT_EQ(sink->arrived.size(), 1);
        EXPECT_EQ(sink->arrived[0], bytes);
        EXPECT_EQ(left.progress.last(), 1.0);
        EXPECT_EQ(right.progress.last(), 1.0);
        EXPECT_TRUE(left.alerts.isEmpty());
        EXPECT_TRUE(right.alerts.isEmpty());
        EXPECT_FALSE(left.overlay);
        EXPECT_FALSE(right.overlay);
        EXPECT_EQ(left.protocol().fileSendState(), 0);
        EXPECT_EQ(right.protocol().fileSendState(), 0);
        EXPECT_FALSE(QFile::exists(rightPackage()));
    }
}

TEST_F(TransferTest, AWholeNoteArrivesEqualAsANewNoteWithoutAFolder)
{
    const int folder = addFolder("Work");
    const int source = sampleNote("Tom & Jerry");
    Data_Note moved = *gDBAccess->getNoteWithIdx(source);
    moved.setFolderidx(folder);
    ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(moved, false));
    connectBoth();
    Clock::setFixed(1781000500);
    ASSERT_TRUE(left.protocol().sendNote(source, "Tom & Jerry"));
    EXPECT_EQ(left.overlayTexts.last(), LocalizedString("35_07") + "\nTom & Jerry");
    ASSERT_EVENTUALLY(left.sendsFinished == 1);
    ASSERT_EQ(right.received.size(), 1);
    EXPECT_EQ(right.overlayTexts.last(), LocalizedString("35_11") + "\nTom & Jerry");
    EXPECT_EQ(right.infos[0], LocalizedString("35_08").arg("Tom & Jerry"));
    const int idx = right.received[0];
    const Data_Note n = *gDBAccess->getNoteWithIdx(idx);
    EXPECT_EQ(n.title(), "Tom & Jerry");
    EXPECT_EQ(n.folderidx(), 0);
    EXPECT_EQ(n.regdate(), 1781000500.0);
    EXPECT_EQ(n.html(), 0x1 | 0x10 | 0x100);
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(idx), QString::fromUtf8("\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 text"));
    QStringList tags = gDBAccess->getTagsFromNote(idx);
    tags.sort();
    EXPECT_EQ(tags, QStringList({"R&D", "a<b"}));
    EXPECT_EQ(gDBAccess->getNoteAttachImage(idx), "img_1781000500_1.jpg");
    EXPECT_EQ(gDBAccess->getNoteAttachDraw(idx), "draw_1781000500_1.jpg");
    EXPECT_EQ(gDBAccess->getNoteAttachMap(idx), "1.5|2.5|Here & <there>|map_1781000500_1.jpg");
    EXPECT_EQ(fileBytes("image", "img_1781000500_1.jpg"), testBytes(20000, 1));
    EXPECT_EQ(fileBytes("map", "map_1781000500_1.jpg"), testBytes(1500, 3));
    EXPECT_TRUE(left.alerts.isEmpty());
    EXPECT_TRUE(right.alerts.isEmpty());
    // No scratch left on either side.
    EXPECT_FALSE(QFile::exists(TransferPackage::defaultPackagePath()));
    EXPECT_FALSE(QFile::exists(rightPackage()));
    EXPECT_FALSE(QFile::exists(rightTemp()));
}

TEST_F(TransferTest, ANoteOfMoreTagsThanANoteTakesArrivesWithItsFirstAndSaysSo)
{
    const int source = sampleNote("Many tags");
    Data_Note many = *gDBAccess->getNoteWithIdx(source);
    QStringList names;
    for (int i = 0; i <= TagText::kMaxTagsPerNote; ++i)
        names << QStringLiteral("t%1").arg(i);
    many.setTags(gDBAccess->getTagInfoStrFromTagsStr(names.join(QLatin1Char(','))));
    ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(many, false));
    ASSERT_EQ(gDBAccess->getTagsFromNote(source).size(), TagText::kMaxTagsPerNote + 1);
    connectBoth();
    ASSERT_TRUE(left.protocol().sendNote(source, "Many tags"));
    ASSERT_EVENTUALLY(left.sendsFinished == 1);
    ASSERT_EQ(right.received.size(), 1);
    EXPECT_EQ(right.infos[0], QStringLiteral("Received \"Many tags\". It had more than 100 tags; it kept its first 100."));
    EXPECT_EQ(gDBAccess->getTagsFromNote(right.received[0]), names.mid(0, TagText::kMaxTagsPerNote));
    EXPECT_TRUE(right.alerts.isEmpty());
}

TEST_F(TransferTest, UnknownKindsAreRefusedWithCode2AndTheAlertOnBothSides)
{
    const int source = sampleNote("Kind");
    connectBoth();
    for (quint8 kind : {quint8(2), quint8(200), quint8(0)}) {
        SCOPED_TRACE(int(kind));
        left.alerts.clear();
        right.alerts.clear();
        left.protocol().setOutgoingKind(kind);
        ASSERT_TRUE(left.protocol().sendNote(source, "Kind"));
        ASSERT_EVENTUALLY(left.alerts.size() == 1 && right.alerts.size() == 1);
        EXPECT_EQ(left.alerts[0], kUnknownKindText());
        EXPECT_EQ(right.alerts[0], kUnknownKindText());
        EXPECT_EQ(left.protocol().fileSendState(), 0);
        EXPECT_EQ(right.protocol().fileSendState(), 0);
        EXPECT_TRUE(right.received.isEmpty());
    }
}

TEST_F(TransferTest, ACorruptedBlockEndsWithCode3AndTheAlertOnBothSides)
{
    const int source = sampleNote("Corrupt");
    const int notesBefore = noteCount();
    connectBoth();
    left.protocol().setBlockFilter([](int index, const QByteArray& block) {
        QByteArray b = block;
        if (index == 3)
            b[10] = char(b[10] ^ 0x5a);
        return b;
    });
    ASSERT_TRUE(left.protocol().sendNote(source, "Corrupt"));
    ASSERT_EVENTUALLY(left.alerts.size() == 1 && right.alerts.size() == 1);
    EXPECT_EQ(left.alerts[0], kFailedText());
    EXPECT_EQ(right.alerts[0], kFailedText());
    EXPECT_EQ(noteCount(), notesBefore);
    EXPECT_FALSE(QFile::exists(rightPackage()));
    EXPECT_FALSE(left.overlay);
    EXPECT_FALSE(right.overlay);
    EXPECT_TRUE(left.controller->isConnected());   // the session stays for another try
}

TEST_F(TransferTest, AFailedImportEndsWithCode3AndTheAlertOnBothSides)
{
    const int source = sampleNote("Import fails");
    connectBoth();
    right.protocol().setImporter([](const QString& package, const QString&) {
        QFile::remove(package);
        return TransferPackage::Imported{};
    });
    ASSERT_TRUE(left.protocol().sendNote(source, "Import fails"));
    ASSERT_EVENTUALLY(left.alerts.size() == 1 && right.alerts.size() == 1);
    EXPECT_EQ(left.alerts[0], kFailedText());
    EXPECT_EQ(right.alerts[0], kFailedText());
}

TEST_F(TransferTest, TheSessionLostMidTransferLeavesBothUnconnectedWithoutScratch)
{
    connectBoth();
    auto sink = std::make_shared<RawPackages>();
    useRawPackages(this, left, right, testBytes(3 * 1024 * 1024, 9), sink);
    bool leftDown = false, rightDown = false;
    QObject::connect(left.controller.get(), &TransportController::connectedChanged, [&](bool c) { leftDown = !c; });
    QObject::connect(right.controller.get(), &TransportController::connectedChanged, [&](bool c) { rightDown = !c; });
    ASSERT_TRUE(left.protocol().sendNote(1, "raw"));
    ASSERT_EVENTUALLY(!right.progress.isEmpty() && right.progress.last() > 0.01);
    ASSERT_TRUE(QFile::exists(rightPackage()));
    right.controller->disconnectPeer();
    ASSERT_EVENTUALLY(leftDown && rightDown);
    EXPECT_FALSE(left.controller->isConnected());
    EXPECT_FALSE(right.controller->isConnected());
    EXPECT_FALSE(left.overlay);
    EXPECT_FALSE(right.overlay);
    EXPECT_EQ(left.protocol().fileSendState(), 0);
    EXPECT_EQ(right.protocol().fileSendState(), 0);
    EXPECT_TRUE(left.alerts.isEmpty());
    EXPECT_TRUE(right.alerts.isEmpty());
    EXPECT_TRUE(sink->arrived.isEmpty());
    EXPECT_FALSE(QFile::exists(rightPackage()));
    EXPECT_FALSE(QFile::exists(rightTemp()));
    EXPECT_FALSE(QFile::exists(TransferPackage::defaultPackagePath()));
}

// A reply that does not come within the sender's limit, a receiver that
// stops mid-import, a link that goes silent, a connection lost after the last
// block: the side that gave up ends the transfer, nothing answers a failure
// reply, each side tells once at most, and what it tells matches what the
// receiver stored.
TEST_F(TransferTest, ATransferGivenUpEndsOnceAndEachSideTellsWhatTheReceiverStored)
{
    enum class Fault { HeaderReplyHeld, BlocksLostFrom, FinalReplyHeld, ReceiverPaused, LostAfterLastBlock };
    const QString unknown = LocalizedString("transfer.outcome_unknown");
    struct Case {
        const char* name;
        Fault fault;
        int block;             // BlocksLostFrom: the first block that never arrives (-1: the last)
        bool stored;
        QString senderTells;
    };
    const QList<Case> cases = {
        {"the header's reply held past the limit", Fault::HeaderReplyHeld, 0, false, kFailedText()},
        {"the link silent from the first block", Fault::BlocksLostFrom, 0, false, unknown},
        {"the link silent from the second block", Fault::BlocksLostFrom, 1, false, unknown},
        {"the last block lost", Fault::BlocksLostFrom, -1, false, unknown},
        {"the final reply held past the limit", Fault::FinalReplyHeld, 0, true, unknown},
        {"the receiver paused in its import past the limit", Fault::ReceiverPaused, 0, true, unknown},
        {"the connection lost after the last block", Fault::LostAfterLastBlock, 0, true, unknown},
    };
    Clock::setFixed(1781000000);
    const int source = sampleNote("Held");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        left.alerts.clear();
        right.alerts.clear();
        right.received.clear();
        right.infos.clear();
        left.progress.clear();
        right.progress.clear();
        left.sendsFinished = 0;
        left.asked.clear();
        right.asked.clear();
        // Each row on a session of its own.
        left.controller->disconnectPeer();
        right.controller->disconnectPeer();
        ASSERT_EVENTUALLY(!left.controller->isConnected() && !right.controller->isConnected());
        left.alerts.clear();
        right.alerts.clear();
        connectBoth();
        left.protocol().setReplyLimit(5);
        left.protocol().setBlockFilter({});
        right.protocol().setReplyHook({});
        right.protocol().setImporter([this](const QString& package, const QString& temp) {
            BackupStore store(*gDBAccess);
            return TransferPackage::loadNoteFile(store, dates, package, temp);
        });
        const int notesBefore = noteCount();

        std::function<void()> held;
        auto paused = std::make_shared<std::atomic<int>>(0);   // 1 while the import waits, 2 to go on
        QMetaObject::Connection cut;
        switch (c.fault) {
        case Fault::HeaderReplyHeld:
        case Fault::FinalReplyHeld: {
            const qint32 stage = c.fault == Fault::HeaderReplyHeld ? 1 : 2;
            right.protocol().setReplyHook([&held, stage](const QByteArray& m, std::function<void()> send) {
                qint32 code = -1, st = -1;
                decodeReply(m, &code, &st);
                if (st == stage && !held)
                    held = std::move(send);
                else
                    send();
            });
            break;
        }
        case Fault::BlocksLostFrom:
            left.protocol().setBlockFilter([&c](int index, const QByteArray& b) {
                const bool last = b.size() < kBlockSize;
                return (c.block >= 0 ? index >= c.block : last) ? QByteArray() : b;
            });
            break;
        case Fault::ReceiverPaused:
            right.protocol().setImporter([this, paused](const QString& package, const QString& temp) {
                *paused = 1;
                for (int i = 0; i < 1000 && *paused != 2; ++i)
                    QThread::msleep(10);
                BackupStore store(*gDBAccess);
                return TransferPackage::loadNoteFile(store, dates, package, temp);
            });
            break;
        case Fault::LostAfterLastBlock:
            cut = QObject::connect(&right.protocol(), &TransferProtocol::stateChanged, [this](int state) {
                // As a lost connection comes: from the event loop, the import under way.
                if (state == 5)
                    QTimer::singleShot(0, right.controller.get(), [this] { right.controller->disconnectPeer(); });
            });
            break;
        }

        ASSERT_TRUE(left.protocol().sendNote(source, "Held"));
        switch (c.fault) {
        case Fault::HeaderReplyHeld:
        case Fault::FinalReplyHeld:
            ASSERT_EVENTUALLY(bool(held));
            break;
        case Fault::BlocksLostFrom:
            ASSERT_EVENTUALLY(!left.progress.isEmpty() && left.progress.last() == 1.0);
            break;
        case Fault::ReceiverPaused:
            ASSERT_EVENTUALLY(*paused == 1);
            break;
        case Fault::LostAfterLastBlock:
            ASSERT_EVENTUALLY(!left.controller->isConnected() && !right.controller->isConnected());
            break;
        }
        if (c.fault != Fault::LostAfterLastBlock) {
            QCoreApplication::processEvents();
            DelayedCall::advance(6);
        }
        ASSERT_EVENTUALLY(!left.alerts.isEmpty());
        // What was held goes on late.
        if (held)
            held();
        *paused = 2;
        if (c.stored)
            ASSERT_EVENTUALLY(right.received.size() == 1);
        // Long enough for an exchange of failure replies to show.
        QTest::qWait(300);
        QObject::disconnect(cut);

        EXPECT_EQ(left.alerts.join(" | ").toStdString(), c.senderTells.toStdString());
        EXPECT_EQ(left.sendsFinished, 0);
        EXPECT_EQ(noteCount() - notesBefore, c.stored ? 1 : 0);
        if (c.stored) {
            ASSERT_EQ(right.received.size(), 1);
            EXPECT_EQ(right.infos, QStringList{LocalizedString("35_08").arg("Held")});
            // Told once: in the screen while connected, else in an alert.
            EXPECT_LE(right.alerts.size(), 1);
            if (!right.alerts.isEmpty())
                EXPECT_EQ(right.alerts[0], right.infos[0]);
        } else {
            EXPECT_TRUE(right.received.isEmpty());
            EXPECT_TRUE(right.alerts.isEmpty());
        }
        EXPECT_FALSE(left.controller->isConnected());
        EXPECT_FALSE(right.controller->isConnected());
        EXPECT_FALSE(left.overlay);
        EXPECT_FALSE(right.overlay);
        (void)QTest::qWaitFor([&] { return right.protocol().fileSendState() == 0 && !QFile::exists(rightPackage()); },
                              kEventuallyMs);
        EXPECT_EQ(left.protocol().fileSendState(), 0);
        EXPECT_EQ(right.protocol().fileSendState(), 0);
        EXPECT_FALSE(QFile::exists(rightPackage()));
        EXPECT_FALSE(QFile::exists(rightTemp()));
    }
}

TEST_F(TransferTest, ARefusedConnectionLeavesBothUnconnected)
{
    PeerPicker* picker = left.controller->startConnection();
    ASSERT_NE(picker, nullptr);
    ASSERT_EVENTUALLY(picker->peers().size() == 1);
    QString refusedBy;
    QObject::connect(picker, &PeerPicker::refused, [&](const QString& n) { refusedBy = n; });
    ASSERT_TRUE(picker->choose(0));
    ASSERT_EVENTUALLY(right.asked.size() == 1);
    right.asked[0].second(false);
    ASSERT_EVENTUALLY(refusedBy == "Right desk");
    EXPECT_FALSE(left.controller->isConnected());
    EXPECT_FALSE(right.controller->isConnected());
    // Cancelling the picker then closes it, still unconnected.
    bool closed = false;
    QObject::connect(left.controller.get(), &TransportController::pickerClosed, [&] { closed = true; });
    picker->cancel();
    EXPECT_TRUE(closed);
    EXPECT_EQ(left.controller->picker(), nullptr);
    EXPECT_FALSE(left.controller->isConnected());
}

// One real endpoint (Left) and a bare session as a peer that says what the test wants.
class RawPeerTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        raw.reset(PeerSession::dial("127.0.0.1", left.controller->port(), TransportController::sessionId(), "Raw"));
        QObject::connect(raw.get(), &PeerSession::received, [this](const QByteArray& m) { got << m; });
        ASSERT_EVENTUALLY(left.asked.size() == 1);
        left.asked[0].second(true);
        ASSERT_EVENTUALLY(raw->isConnected() && left.controller->isConnected());
    }
    void TearDown() override
    {
        raw.reset();
        TransferTest::TearDown();
    }
    static std::pair<qint32, qint32> codeOf(const QByteArray& m)
    {
        qint32 code = -1, stage = -1;
        decodeReply(m, &code, &stage);
        return {code, stage};
    }

    std::unique_ptr<PeerSession> raw;
    QList<QByteArray> got;
};

TEST_F(RawPeerTest, HeadersThatDoNotAddUpAreAnsweredWithTheirCode)
{
    Header good = headerFor(testBytes(3000, 1), "T");
    struct Case {
        const char* name;
        QByteArray message;
        qint32 code;
        QString alert;
    };
    Header kind200 = good;
    kind200.kind = 200;
    Header tooBig = headerFor(QByteArray(10, 'x'), "T");
    tooBig.total = qint32(left.protocol().maxPackageBytes() + 1);
    tooBig.blockSize = 1024;
    tooBig.blockCount = (tooBig.total + 1023) / 1024;
    Header wrongCount = good;
    wrongCount.blockCount = 2;
    Header wrongSize = good;
    wrongSize.blockSize = 3000;
    Header empty = headerFor(QByteArray(), "T");
    const QList<Case> cases = {
        {"short message", QByteArray(100, 'x'), kFailed, kFailedText()},
        {"one byte over", QByteArray(kHeaderSize + 1, '\1'), kFailed, kFailedText()},
        {"kind 200", encode(kind200), kUnknownKind, kUnknownKindText()},
        {"over the cap", encode(tooBig), kFailed, kFailedText()},
        {"count disagrees", encode(wrongCount), kFailed, kFailedText()},
        {"size disagrees", encode(wrongSize), kFailed, kFailedText()},
        {"empty package", encode(empty), kFailed, kFailedText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        got.clear();
        left.alerts.clear();
        ASSERT_TRUE(raw->send(c.message));
        ASSERT_EVENTUALLY(got.size() == 1 && left.alerts.size() == 1);
        EXPECT_EQ(codeOf(got[0]).first, c.code);
        EXPECT_EQ(left.alerts[0], c.alert);
        EXPECT_EQ(left.protocol().fileSendState(), 0);
    }
}

TEST_F(RawPeerTest, AReplyOfAWrongLengthEndsTheSend)
{
    const int source = sampleNote("Reply");
    ASSERT_TRUE(left.protocol().sendNote(source, "Reply"));
    ASSERT_EVENTUALLY(got.size() == 1);
    ASSERT_EQ(got[0].size(), kHeaderSize);
    const Header h = decodeHeader(got[0]);
    EXPECT_EQ(h.kind, kKindNote);
    EXPECT_EQ(h.titleText(), "Reply");
    ASSERT_TRUE(raw->send(QByteArray(5, '\0')));
    ASSERT_EVENTUALLY(left.alerts.size() == 1);
    EXPECT_EQ(left.alerts[0], kFailedText());
    EXPECT_EQ(left.protocol().fileSendState(), 0);
    EXPECT_FALSE(left.overlay);
}

TEST_F(RawPeerTest, TheSenderGivesUpAfterSixtySecondsWithoutAFinalReply)
{
    const int source = sampleNote("Silent");
    Clock::setFixed(1781000000);
    ASSERT_TRUE(left.protocol().sendNote(source, "Silent"));
    ASSERT_EVENTUALLY(got.size() == 1);
    const Header h = decodeHeader(got[0]);
    ASSERT_TRUE(raw->send(reply(kOk, 1)));
    ASSERT_EVENTUALLY(got.size() == 1 + h.blockCount);
    ASSERT_EVENTUALLY(left.progress.last() == 1.0);
    EXPECT_EQ(left.protocol().fileSendState(), 3);
    DelayedCall::advance(59);
    QCoreApplication::processEvents();
    EXPECT_TRUE(left.alerts.isEmpty());
    EXPECT_TRUE(left.overlay);
    DelayedCall::advance(1.5);
    ASSERT_EVENTUALLY(left.alerts.size() == 1);
    // Every block went out: the other side may have kept the note.
    EXPECT_EQ(left.alerts[0], LocalizedString("transfer.outcome_unknown"));
    EXPECT_EQ(left.protocol().fileSendState(), 0);
    EXPECT_FALSE(left.overlay);
    // The transfer ends with its session: a final reply that comes too late
    // reaches nothing, and nothing answers it.
    ASSERT_EVENTUALLY(!raw->isConnected() && !left.controller->isConnected());
    EXPECT_EQ(got.size(), 1 + h.blockCount);
    EXPECT_EQ(left.alerts.size(), 1);
}

TEST_F(RawPeerTest, AFinalReplyWithCode3ShowsTheFailure)
{
    const int source = sampleNote("Three");
    ASSERT_TRUE(left.protocol().sendNote(source, "Three"));
    ASSERT_EVENTUALLY(got.size() == 1);
    const Header h = decodeHeader(got[0]);
    ASSERT_TRUE(raw->send(reply(kOk, 1)));
    ASSERT_EVENTUALLY(got.size() == 1 + h.blockCount);
    ASSERT_TRUE(raw->send(reply(kNotImported, 2)));
    ASSERT_EVENTUALLY(left.alerts.size() == 1);
    EXPECT_EQ(left.alerts[0], kFailedText());
    EXPECT_EQ(left.sendsFinished, 0);
}

TEST_F(RawPeerTest, ACorruptedPackageIsAnsweredWithCode3Stage2)
{
    const QByteArray package = testBytes(2500, 3);
    ASSERT_TRUE(raw->send(encode(headerFor(package, "Bad"))));
    ASSERT_EVENTUALLY(got.size() == 1);
    EXPECT_EQ(codeOf(got[0]), std::make_pair(kOk, 1));
    QByteArray damaged = package;
    damaged[2000] = char(damaged[2000] ^ 1);
    for (qsizetype pos = 0; pos < damaged.size(); pos += kBlockSize)
        ASSERT_TRUE(raw->send(damaged.mid(pos, kBlockSize)));
    ASSERT_EVENTUALLY(got.size() == 2);
    EXPECT_EQ(codeOf(got[1]), std::make_pair(kNotImported, 2));
    ASSERT_EVENTUALLY(left.alerts.size() == 1);
    EXPECT_EQ(left.alerts[0], kFailedText());
    EXPECT_FALSE(QFile::exists(TransferPackage::defaultPackagePath()));
    EXPECT_EQ(left.protocol().fileSendState(), 0);
}

TEST(TransferMessagesTest, LongTitlesAreCutAtACharacterBoundary)
{
    const QString korean = QString::fromUtf8("\xED\x95\x9C").repeated(50);   // 3 bytes each
    EXPECT_EQ(titleBytes(korean).size(), 120);
    const QString mixed = "a" + korean;                                      // 1 + 3n
    const QByteArray cut = titleBytes(mixed);
    EXPECT_EQ(cut.size(), 118);
    EXPECT_EQ(QString::fromUtf8(cut), mixed.left(40));
    EXPECT_EQ(titleBytes("Tom & Jerry"), "Tom & Jerry");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(40);   // 4 bytes, surrogate pairs
    EXPECT_EQ(titleBytes(emoji).size(), 120);
    EXPECT_EQ(decodeHeader(encode(headerFor("x", mixed))).titleText(), mixed.left(40));
}

TEST(TransferMessagesTest, TheHeaderHasItsFieldsWhereThePeerReadsThem)
{
    const QByteArray package = testBytes(2048, 7);
    const QByteArray h = encode(headerFor(package, "T"));
    ASSERT_EQ(h.size(), 288);
    EXPECT_EQ(quint8(h[0]), 1);
    EXPECT_EQ(h.mid(1, 16), QCryptographicHash::hash(package, QCryptographicHash::Md5));
    EXPECT_EQ(h.mid(17, 2), QByteArray("T\0", 2));
    EXPECT_EQ(h.mid(276, 12), QByteArray("\x00\x08\x00\x00\x00\x04\x00\x00\x02\x00\x00\x00", 12));
    EXPECT_EQ(reply(3, 2), QByteArray("\x03\x00\x00\x00\x02\x00\x00\x00", 8));
}

} // namespace
