// The running instance's socket: files handed over, and what it refuses.

#include "Eventually.h"
#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A socket in a folder of its own (the runtime folder of this test).
struct Runtime {
    Runtime() : saved(qgetenv("XDG_RUNTIME_DIR")) { qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit()); }
    ~Runtime() { qputenv("XDG_RUNTIME_DIR", saved); }
    QTemporaryDir dir;
    QByteArray saved;
};

// Sends raw bytes to the instance and closes, as a foreign or broken sender would.
void sendRaw(const QString& path, const QByteArray& bytes)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray file = QFile::encodeName(path);
    std::memcpy(address.sun_path, file.constData(), size_t(file.size()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        done += n;
    }
    close(fd);
}

} // namespace

TEST(SingleInstance, HandsOverAbsolutePathsOnlyAndRefusesBrokenMessages)
{
    Runtime runtime;
    SingleInstance first(QStringLiteral("vq-test"));
    ASSERT_TRUE(first.listen());
    EXPECT_EQ(QFile::permissions(runtime.dir.filePath("vq-test")) & (QFile::ReadGroup | QFile::ReadOther), 0);
    QList<QStringList> received;
    QObject::connect(&first, &SingleInstance::filesReceived, [&](const QStringList& files) { received << files; });

    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList expected;   // empty: nothing is received
    };
    const QList<Case> cases = {
        {"two paths and a relative one", "/a/b.jpg\nrelative.jpg\n/c d.png\n\n", {"/a/b.jpg", "/c d.png"}},
        {"only come to the front", "\n", {}},
        {"closed before the empty line", "/never.jpg\n", {}},
        {"over 64 KB", QByteArray(70 * 1024, 'x') + "\n/late.jpg\n\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        received.clear();
        sendRaw(runtime.dir.filePath("vq-test"), c.bytes);
        QTest::qWait(100);
        if (c.expected.isEmpty())
            EXPECT_TRUE(received.isEmpty());
        else
            ASSERT_EVENTUALLY_EQ(received, QList<QStringList>{c.expected});
    }
}

TEST(SingleInstance, TakesOverASocketLeftByACrashedInstance)
{
    Runtime runtime;
    const QString path = runtime.dir.filePath("vq-left");
    {
        // Bound and never removed, as a killed instance leaves it.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray file = QFile::encodeName(path);
        std::memcpy(address.sun_path, file.constData(), size_t(file.size()));
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        close(fd);
    }
    ASSERT_TRUE(QFile::exists(path));
    SingleInstance next(QStringLiteral("vq-left"));
    EXPECT_FALSE(next.handOver({QStringLiteral("/x.jpg")}, 100));   // nobody answers
    EXPECT_TRUE(next.listen());

    // While it runs, a second one hands over instead of listening.
    SingleInstance second(QStringLiteral("vq-left"));
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(second.handOver({QStringLiteral("/x.jpg")}, 100));
}

TEST(SingleInstance, AHandOverQueuedBeforeTheLoopArrivesOnceItListens)
{
    Runtime runtime;
    SingleInstance first(QStringLiteral("vq-early"));
    ASSERT_TRUE(first.claim());   // as main() does before the application object

    SingleInstance second(QStringLiteral("vq-early"));
    EXPECT_FALSE(second.claim());
    // Sent into the queue; the answer does not come before the loop runs.
    EXPECT_TRUE(second.handOver({QStringLiteral("/early.jpg")}, 100));

    QList<QStringList> received;
    QObject::connect(&first, &SingleInstance::filesReceived, [&](const QStringList& files) { received << files; });
    ASSERT_TRUE(first.listen());
    ASSERT_EVENTUALLY_EQ(received, QList<QStringList>{{QStringLiteral("/early.jpg")}});
}

TEST(SingleInstance, AStartWaitsForAnInstanceWhoseRunEndsAndThenRuns)
{
    Runtime runtime;
    auto ending = std::make_unique<SingleInstance>(QStringLiteral("vq-end"));
    ASSERT_EQ(ending->enter({}, 0), SingleInstance::Entry::Running);
    ASSERT_TRUE(ending->listen());
    ending->stop();   // its run ends; its store has not closed yet

    SingleInstance next(QStringLiteral("vq-end"));
    EXPECT_FALSE(next.handOver({QStringLiteral("/x.jpg")}, 100)) << "an ending run takes no files";
    EXPECT_EQ(next.enter({QStringLiteral("/x.jpg")}, 100), SingleInstance::Entry::StillHeld);
    int told = 0;
    const SingleInstance::Entry entry = next.enter({QStringLiteral("/x.jpg")}, 60000, [&] {
        ++told;
        ending.reset();   // the ending process is gone
    });
    EXPECT_EQ(entry, SingleInstance::Entry::Running);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(next.listen());

    // The next start hands over to the one now running.
    SingleInstance third(QStringLiteral("vq-end"));
    EXPECT_EQ(third.enter({QStringLiteral("/y.jpg")}, 100), SingleInstance::Entry::HandedOver);
}
