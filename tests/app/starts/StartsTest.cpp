// Fifty starts of the application, each on a new data home: every one takes a
// click and a key on its window, logs no word of an application object made
// off the main thread, and ends when its window is closed. A few run at a
// time, each a program of its own (tests/app/starts/probe).

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

constexpr int kStarts = 50;
constexpr int kAtOnce = 4;
constexpr int kStartBoundMs = 60000;   // a hung start fails rather than holds the suite

struct Start {
    int number = 0;
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QProcess> process;
};

QString verdictText(int status)
{
    switch (status) {
    case 3: return QStringLiteral("the click did not arrive");
    case 4: return QStringLiteral("the key did not arrive");
    case 5: return QStringLiteral("a QObject was made on another thread before the application object");
    case 6: return QStringLiteral("the main view never came up");
    default: return QStringLiteral("ended with status %1").arg(status);
    }
}

} // namespace

TEST(AppStarts, EveryStartOnANewDataHomeTakesAClickAndAKey)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    std::deque<int> waiting;
    for (int i = 0; i < kStarts; ++i)
        waiting.push_back(i);
    std::vector<Start> running;
    int finished = 0;
    auto begin = [&](int number) {
        Start s;
        s.number = number;
        s.home = std::make_unique<QTemporaryDir>();
        s.process = std::make_unique<QProcess>();
        s.process->setProcessEnvironment(env);
        s.process->setProcessChannelMode(QProcess::SeparateChannels);
        s.process->start(QStringLiteral(VQ_START_PROBE), {QStringLiteral("--home"), s.home->path()});
        running.push_back(std::move(s));
    };
    while (!waiting.empty() || !running.empty()) {
        while (!waiting.empty() && int(running.size()) < kAtOnce) {
            begin(waiting.front());
            waiting.pop_front();
        }
        Start s = std::move(running.front());
        running.erase(running.begin());
        SCOPED_TRACE(testing::Message() << "start " << s.number);
        const bool ended = s.process->waitForFinished(kStartBoundMs);
        if (!ended) {
            s.process->kill();
            s.process->waitForFinished();
        }
        const QString log = QString::fromLocal8Bit(s.process->readAllStandardError());
        EXPECT_TRUE(ended) << "the start did not end when its window was closed\n" << log.toStdString();
        if (!ended)
            continue;
        EXPECT_EQ(s.process->exitStatus(), QProcess::NormalExit) << log.toStdString();
        EXPECT_EQ(s.process->exitCode(), 0) << verdictText(s.process->exitCode()).toStdString() << "\n"
                                            << log.toStdString();
        EXPECT_FALSE(log.contains(QLatin1String("QApplication was not created in the main() thread")))
            << log.toStdString();
        ++finished;
    }
    EXPECT_EQ(finished, kStarts);
}
