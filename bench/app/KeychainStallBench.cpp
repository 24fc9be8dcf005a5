// The UI thread while the keychain takes 10 s to answer (an unlock prompt the
// user leaves open): the launch asks for both sign-ins and waits for them
// (whenLoaded), and meanwhile the screens ask whether each service is signed
// in, every frame, as they draw their sync rows. A 1 ms timer pings on the
// main thread; the longest gap between two pings is the stall ("stall_ms",
// one frame is 16 ms). "signed_in" is 1 when both sign-ins show once the
// keychain answered. BM_Floor_Stall_SlowKeychain pings as long with no work.

#include "platform/core/DataHome.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/secrets/KeychainBackend.h"
#include "platform/secrets/SecretStore.h"
#include "support/UiStall.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

constexpr int kUnlockMs = 10000;

// Answers every job kUnlockMs after it was asked, on the asking thread's loop.
class SlowKeychain : public KeychainBackend {
public:
    QHash<QString, QByteArray> items;

    void read(const QString&, const QString& item, std::function<void(Answer, const QByteArray&)> done) override
    {
        later([this, item, done] {
            if (items.contains(item))
                done(Answer::Found, items.value(item));
            else
                done(Answer::NotFound, {});
        });
    }
    void write(const QString&, const QString& item, const QByteArray& data, std::function<void(bool)> done) override
    {
        later([this, item, data, done] {
            items.insert(item, data);
            done(true);
        });
    }
    void remove(const QString&, const QString& item, std::function<void(bool)> done) override
    {
        later([this, item, done] {
            items.remove(item);
            done(true);
        });
    }

private:
    static void later(std::function<void()> job) { QTimer::singleShot(kUnlockMs, qApp, std::move(job)); }
};

using BenchUi::stallWhile;

const QString& kGoogleItem = kGoogleKeychainItemName;

qint64 g_waitMs = kUnlockMs;

void BM_Stall_SlowKeychain(benchmark::State& state)
{
    double longest = 0;
    bool signedIn = true;
    for (auto _ : state) {
        auto keychain = std::make_shared<SlowKeychain>();
        keychain->items.insert(kGoogleItem, R"({"client_id":"c","refresh_token":"r"})");
        keychain->items.insert(kEvernoteKeychainItemName, R"({"host":"h","token":"t","username":"u"})");
        auto store = std::make_shared<KeychainSecretStore>(keychain);
        SecretStore::setShared(store);
        GoogleSession::resetShared();
        EvernoteSession::resetShared();
        GoogleSession::setSharedSessionID(QStringLiteral("c"), QStringLiteral("s"), kGoogleItem);

        QObject context;
        bool told = false;
        // The screens' question, every frame.
        QTimer frames;
        frames.setInterval(16);
        QObject::connect(&frames, &QTimer::timeout, [] {
            (void)GoogleSession::sharedSession()->isAuthenticated();
            (void)EvernoteSession::sharedSession()->isAuthenticated();
        });
        QElapsedTimer t;
        t.start();
        longest = std::max(longest, stallWhile(
                                        [&] {
                                            frames.start();
                                            store->load({kGoogleItem, kEvernoteKeychainItemName});
                                            store->whenLoaded(&context, [&told] { told = true; });
                                        },
                                        [&] { return told; }));
        frames.stop();
        g_waitMs = std::max<qint64>(1, t.elapsed());
        signedIn = signedIn && told && GoogleSession::sharedSession()->isAuthenticated()
            && EvernoteSession::sharedSession()->isAuthenticated();
        GoogleSession::resetShared();
        EvernoteSession::resetShared();
        SecretStore::setShared(nullptr);
    }
    state.counters["stall_ms"] = longest;
    state.counters["signed_in"] = signedIn ? 1 : 0;
}

void BM_Floor_Stall_SlowKeychain(benchmark::State& state)
{
    double longest = 0;
    for (auto _ : state) {
        longest = std::max(longest, BenchUi::floorFor(g_waitMs));
    }
    state.counters["stall_ms"] = longest;
}

BENCHMARK(BM_Stall_SlowKeychain)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_Stall_SlowKeychain)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    DataHome::init(home.filePath(QStringLiteral("home")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
