// What a nearby computer sends during a note transfer, as this side reads
// it: the byte stream cut into pieces of sizes the input chooses, split into
// frames (PeerFraming), each frame handed to a receiving transfer
// (TransferProtocol: header, replies, blocks, the digest check). The import
// of a whole package is left to the package's own readers: here it refuses.
// The session then ends, as when the peer goes, and the scratch files go.

#include "FuzzSupport.h"

#include "backup/transport/TransferChannel.h"
#include "backup/transport/TransferProtocol.h"
#include "platform/core/DataHome.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/peer/PeerFraming.h"
#include "platform/secrets/SecretStore.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"
#include "toolkit/dates/FunctionDates.h"
#include "store/ports/BackupStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <memory>

namespace {

class Channel : public TransferChannel {
public:
    bool isConnected() const override { return true; }
    bool send(const QByteArray& message) override
    {
        // Replies are 8 bytes; the receiver sends nothing else.
        if (message.size() != TransferMessages::kReplySize)
            abort();
        ++sent;
        return true;
    }
    bool queueFull() const override { return false; }
    int sent = 0;
};

struct World {
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<FunctionDates> dates;
    QString home;
};

// Made once and never taken down: the store's threads outlive any order of
// teardown at exit.
World& world()
{
    static World* w = [] {
        auto* made = new World;
        static int argc = 1;
        static char name[] = "fuzz_peer_transfer";
        static char* argv[] = {name, nullptr};
        made->app = std::make_unique<QCoreApplication>(argc, argv);
        made->home = fuzz::scratchDir() + QStringLiteral("-home");
        QDir().mkpath(made->home);
        DataHome::init(made->home);
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        UserDefaults::standard().open();
        QString error;
        if (!createSharedStore(&error) || !DBUpdate(&error)) {
            fprintf(stderr, "store: %s\n", qPrintable(error));
            abort();
        }
        made->dates = std::make_unique<FunctionDates>(QStringLiteral("Asia/Seoul"), QStringLiteral("en_US"));
        return made;
    }();
    return *w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::init();
    World& w = world();
    if (size < 1)
        return 0;
    // First byte: the piece size the stream is cut into; the rest: the stream.
    const qsizetype piece = qsizetype(data[0]) * 8 + 1;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const QString dir = fuzz::scratchDir();
    TransferProtocol protocol(BackupStore(*gDBAccess), *w.dates,
                              {dir + QStringLiteral("/package.zip"), dir + QStringLiteral("/temp")});
    int imports = 0;
    protocol.setImporter([&imports](const QString& package, const QString&) {
        ++imports;
        if (!QFile::exists(package))
            abort();   // the digest was checked on a file that is not there
        TransferPackage::Imported refused;
        refused.why = QStringLiteral("not in this test");
        return refused;
    });
    Channel channel;
    protocol.setChannel(&channel);

    PeerFraming::Reader frames;
    QList<QByteArray> messages;
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        messages.clear();
        if (!frames.feed(stream.mid(at, piece), &messages))
            break;   // a frame over the limit: the session ends
        for (const QByteArray& m : std::as_const(messages)) {
            if (m.size() > PeerFraming::kMaxFrameBytes)
                abort();
            protocol.received(m);
            // An import under way: its answer comes back before the next message.
            QElapsedTimer waited;
            waited.start();
            while (protocol.fileSendState() == 5 && waited.elapsed() < 10000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QThread::usleep(100);
            }
        }
    }
    protocol.sessionEnded();
    if (QFile::exists(dir + QStringLiteral("/package.zip")))
        abort();   // the scratch package outlived the session
    (void)imports;
    return 0;
}
