// Pictures kept at the end of a run for the next start: each a whole file of
// its own, in the order they came, after those kept by an earlier end; on a
// full disk the ones not kept are named and no part of them is left.

#include "DiskFull.h"
#include "TempHome.h"

#include "app/KeptPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using Pictures = std::vector<std::pair<QString, QByteArray>>;

struct KeepCase {
    const char* name;
    Pictures earlier;   // kept by an earlier end, still waiting
    Pictures now;
    bool diskFull;
};

class KeptPicturesKeep : public ::testing::TestWithParam<KeepCase> {};

} // namespace

TEST_P(KeptPicturesKeep, EachWholeInTheOrderTheyCame)
{
    const KeepCase& c = GetParam();
    TempHome home;
    const QString dir = KeptPictures::folder();
    ASSERT_TRUE(dir.startsWith(home.path()));
    ASSERT_TRUE(KeptPictures::keep(dir, c.earlier).isEmpty());
    QStringList notKept;
    if (c.diskFull) {
        DiskFull full;
        notKept = KeptPictures::keep(dir, c.now);
    } else {
        notKept = KeptPictures::keep(dir, c.now);
    }
    Pictures expected = c.earlier;
    if (c.diskFull) {
        QStringList all;
        for (const auto& p : c.now)
            all << p.first;
        EXPECT_EQ(notKept, all);
    } else {
        EXPECT_TRUE(notKept.isEmpty());
        expected.insert(expected.end(), c.now.begin(), c.now.end());
    }
    const QStringList waiting = KeptPictures::waiting(dir);
    ASSERT_EQ(waiting.size(), qsizetype(expected.size())) << QDir(dir).entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString();
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(bytesOf(waiting[qsizetype(i)]), expected[i].second) << i;
        EXPECT_TRUE(QFileInfo(waiting[qsizetype(i)]).fileName().endsWith(QFileInfo(expected[i].first).fileName()))
            << waiting[qsizetype(i)].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptPicturesKeep,
    ::testing::Values(KeepCase{"none", {}, {}, false},
                      KeepCase{"one", {}, {{"/tmp/a/harbor.png", "PNG-1"}}, false},
                      KeepCase{"several", {}, {{"/tmp/a/b.png", "PNG-1"}, {"/tmp/c/b.png", "PNG-2"}, {"/x/a.jpg", "JPG"}}, false},
                      KeepCase{"afterEarlier", {{"/tmp/z.png", "OLD"}}, {{"/tmp/a.png", "NEW-1"}, {"/tmp/b.png", "NEW-2"}}, false},
                      KeepCase{"diskFull", {}, {{"/tmp/a.png", "PNG-1"}, {"/tmp/b.png", "PNG-2"}}, true},
                      KeepCase{"diskFullAfterEarlier", {{"/tmp/z.png", "OLD"}}, {{"/tmp/a.png", "PNG-1"}}, true}),
    [](const ::testing::TestParamInfo<KeepCase>& info) { return std::string(info.param.name); });

// Files handed over before the main screen was up are copied likewise; one
// gone meanwhile is named as not kept.
TEST(KeptPictures, HandedFilesAreCopied)
{
    TempHome home;
    const QString dir = KeptPictures::folder();
    const QString there = home.file(QStringLiteral("harbor.png"));
    {
        QFile f(there);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PNG-HARBOR");
    }
    const QString gone = home.file(QStringLiteral("gone.png"));
    EXPECT_EQ(KeptPictures::keepFiles(dir, {there, gone}), QStringList{gone});
    const QStringList waiting = KeptPictures::waiting(dir);
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(bytesOf(waiting[0]), QByteArray("PNG-HARBOR"));
}

namespace {

struct NameCase {
    const char* name;
    QString handed;   // the file name handed over
};

class KeptPicturesNames : public ::testing::TestWithParam<NameCase> {};

} // namespace

// A name the file system could not hold once numbered is kept under one it
// can: cut between characters, its kind kept, the order still in front.
TEST_P(KeptPicturesNames, KeptUnderANameTheFileSystemHolds)
{
    const NameCase& c = GetParam();
    TempHome home;
    const QString dir = KeptPictures::folder();
    const QString handed = QStringLiteral("/tmp/given/") + c.handed;
    ASSERT_TRUE(KeptPictures::keep(dir, Pictures{{handed, "PICTURE"}}).isEmpty()) << c.name;
    const QStringList waiting = KeptPictures::waiting(dir);
    ASSERT_EQ(waiting.size(), 1);
    const QString kept = QFileInfo(waiting[0]).fileName();
    EXPECT_LE(kept.toUtf8().size(), 255);
    EXPECT_EQ(QString::fromUtf8(kept.toUtf8()), kept) << "cut inside a character";
    EXPECT_FALSE(kept.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(kept.startsWith(QLatin1String("000001-")));
    const QString kind = QFileInfo(c.handed).suffix();
    if (!kind.isEmpty() && kind.size() < 10) {
        EXPECT_TRUE(kept.endsWith(QLatin1Char('.') + kind)) << kept.toStdString();
    }
    if ((QStringLiteral("000001-") + c.handed).toUtf8().size() <= 255) {
        EXPECT_EQ(kept, QStringLiteral("000001-") + c.handed) << "a name that fits is kept as it is";
    }
    EXPECT_EQ(bytesOf(waiting[0]), QByteArray("PICTURE"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, KeptPicturesNames,
    ::testing::Values(NameCase{"short", QStringLiteral("harbor.png")},
                      NameCase{"hangulAtTheLimit", QString(82, QChar(0xD56D)) + QStringLiteral("-01.png")},
                      NameCase{"hangulFitting", QString(80, QChar(0xD56D)) + QStringLiteral(".png")},
                      NameCase{"latinLong", QString(250, QLatin1Char('a')) + QStringLiteral(".jpeg")},
                      NameCase{"pairsLong", QString::fromUtf8("\xF0\x9F\x8C\x8A").repeated(62) + QStringLiteral(".png")},
                      NameCase{"noKind", QString(84, QChar(0xD56D))},
                      NameCase{"longKind", QStringLiteral("a.") + QString(84, QChar(0xD56D))}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });
