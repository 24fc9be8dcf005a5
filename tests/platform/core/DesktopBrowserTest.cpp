// The desktop's opener is watched to its end: it starts at once even when it
// then finds no browser, and says so only in its exit status. A stand-in
// opener on PATH plays it here.

#include "platform/core/DesktopBrowser.h"

#include "Eventually.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

class DesktopOpener : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bin.isValid());
        path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    }
    void TearDown() override { qputenv("PATH", path); }

    // An opener that leaves `exitCode` and writes the address it was given beside it.
    void standIn(int exitCode)
    {
        const QString script = bin.filePath(QStringLiteral("xdg-open"));
        QFile::remove(script);
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                    .arg(bin.filePath(QStringLiteral("asked")))
                    .arg(exitCode)
                    .toUtf8());
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QString asked() const
    {
        QFile f(bin.filePath(QStringLiteral("asked")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir bin;
    QByteArray path;
};

} // namespace

TEST_F(DesktopOpener, TheOpenersExitStatusIsTheAnswer)
{
    const QUrl page(QStringLiteral("http://127.0.0.1:9/o/oauth2/auth?state=a%2Fb&scope=x y"));
    struct Case {
        int exitCode;
        bool opened;
    };
    // 0 shown; 3 no browser found; 4 the browser failed.
    for (const Case& c : {Case{0, true}, Case{3, false}, Case{4, false}}) {
        SCOPED_TRACE(c.exitCode);
        ASSERT_NO_FATAL_FAILURE(standIn(c.exitCode));
        QObject context;
        std::optional<bool> answer;
        int answers = 0;
        DesktopBrowser::open(page, &context, [&](bool opened) {
            answer = opened;
            ++answers;
        });
        ASSERT_EVENTUALLY(answer.has_value());
        EXPECT_EQ(*answer, c.opened);
        EXPECT_EQ(asked(), page.toString(QUrl::FullyEncoded));
        QTest::qWait(50);
        EXPECT_EQ(answers, 1);
    }
}

TEST_F(DesktopOpener, NoAnswerReachesAContextThatIsGone)
{
    ASSERT_NO_FATAL_FAILURE(standIn(3));
    int answers = 0;
    {
        QObject context;
        DesktopBrowser::open(QUrl(QStringLiteral("http://127.0.0.1:9/")), &context, [&](bool) { ++answers; });
    }
    ASSERT_EVENTUALLY(!asked().isEmpty());
    QTest::qWait(100);
    EXPECT_EQ(answers, 0);
}
