// The state machine over a channel of the test's own: a header that cannot
// be sent, blocks that wait while the queue is full, and messages that come
// while an import runs.

#include "BackupFixture.h"

#include "Eventually.h"
#include "backup/transport/TransferChannel.h"
#include "backup/transport/TransferMessages.h"
#include "backup/transport/TransferProtocol.h"
#include "platform/core/Background.h"
#include "platform/core/Strings.h"
#include "toolkit/dates/FunctionDates.h"
#include "store/ports/BackupStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>

namespace {

using namespace TransferMessages;

struct FakeChannel : TransferChannel {
    bool connected = true;
    bool refuseSends = false;
    bool full = false;
    QList<QByteArray> sent;
    bool isConnected() const override { return connected; }
    bool send(const QByteArray& m) override
    {
        if (refuseSends)
            return false;
        sent << m;
        return true;
    }
    bool queueFull() const override { return full; }
    void close() override { connected = false; }
};

class ProtocolChannelTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        protocol = std::make_unique<TransferProtocol>(BackupStore(*gDBAccess), dates, TransferProtocol::defaultPaths());
        protocol->setChannel(&channel);
        QObject::connect(protocol.get(), &TransferProtocol::alert, [this](const QString& t) { alerts << t; });
        protocol->setPackageMaker([](int, const QString& path, double) {
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            TransferPackage::Built b;
            b.ok = f.open(QIODevice::WriteOnly) && f.write(testBytes(3000, 4)) == 3000;
            b.title = QStringLiteral("T");
            return b;
        });
    }
    void TearDown() override
    {
        protocol.reset();
        BackupTest::TearDown();
    }

    FunctionDates dates;
    FakeChannel channel;
    std::unique_ptr<TransferProtocol> protocol;
    QStringList alerts;
};

TEST_F(ProtocolChannelTest, AHeaderThatCannotBeSentEndsInState0WithTheAlert)
{
    channel.refuseSends = true;
    ASSERT_TRUE(protocol->sendNote(1, "T"));
    ASSERT_EVENTUALLY(alerts.size() == 1);
    EXPECT_EQ(alerts[0], LocalizedString("35_09"));
    EXPECT_EQ(protocol->fileSendState(), 0);
    EXPECT_FALSE(protocol->busy());
}

TEST_F(ProtocolChannelTest, BlocksWaitWhileTheQueueIsFullAndGoOnWhenItDrains)
{
    ASSERT_TRUE(protocol->sendNote(1, "T"));
    ASSERT_EVENTUALLY(channel.sent.size() == 1);
    EXPECT_EQ(protocol->fileSendState(), 2);
    channel.full = true;
    protocol->received(reply(kOk, 1));
    EXPECT_EQ(protocol->fileSendState(), 3);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(channel.sent.size(), 1) << "nothing more while the queue is full";
    channel.full = false;
    protocol->drained();
    ASSERT_EVENTUALLY(channel.sent.size() == 4);   // 1024 + 1024 + 952
    EXPECT_EQ(channel.sent[3].size(), 952);
    protocol->received(reply(kOk, 2));
    EXPECT_EQ(protocol->fileSendState(), 0);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(ProtocolChannelTest, ABlockLongerThanAnnouncedIsRefused)
{
    const QByteArray package = testBytes(1500, 8);
    protocol->received(encode(headerFor(package, "T")));
    ASSERT_EQ(channel.sent.size(), 1);
    EXPECT_EQ(protocol->fileSendState(), 4);
    protocol->received(QByteArray(1025, 'x'));
    ASSERT_EQ(channel.sent.size(), 2);
    qint32 code = 0, stage = 0;
    decodeReply(channel.sent[1], &code, &stage);
    EXPECT_EQ(code, kFailed);
    EXPECT_EQ(alerts, QStringList({LocalizedString("35_09")}));
    EXPECT_EQ(protocol->fileSendState(), 0);
    EXPECT_FALSE(QFile::exists(TransferProtocol::defaultPaths().package));
}

} // namespace

// The package is built off the UI thread; a protocol gone meanwhile (its
// screen closed) gets no answer: nothing is sent for it.
TEST_F(ProtocolChannelTest, APackageBuiltAfterTheProtocolWentReachesNothing)
{
    for (const bool deleteProtocol : {false, true}) {
        SCOPED_TRACE(deleteProtocol ? "protocol deleted" : "protocol kept");
        protocol.reset();
        protocol = std::make_unique<TransferProtocol>(BackupStore(*gDBAccess), dates, TransferProtocol::defaultPaths());
        protocol->setChannel(&channel);
        channel.sent.clear();
        auto gate = std::make_shared<std::pair<QSemaphore, QSemaphore>>();
        protocol->setPackageMaker([gate](int, const QString& path, double) {
            gate->first.release();
            gate->second.acquire();
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            TransferPackage::Built b;
            b.ok = f.open(QIODevice::WriteOnly) && f.write(testBytes(3000, 4)) == 3000;
            b.title = QStringLiteral("T");
            return b;
        });
        ASSERT_TRUE(protocol->sendNote(1, QStringLiteral("T")));
        ASSERT_TRUE(gate->first.tryAcquire(1, kEventuallyMs));
        if (deleteProtocol)
            protocol.reset();
        gate->second.release();
        ASSERT_EVENTUALLY(Background::pending() == 0);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(channel.sent.size(), deleteProtocol ? 0 : 1);
    }
}
