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

#include <optional>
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

namespace {

struct SettleCase {
    const char* name;
    bool noted;         // the kept file carries its note's photo
    bool photoStored;   // a stored note names that photo
    bool pictureGone;   // only the note is left (an end between the two removals)
    bool unread = false;   // the notes could not be read
};

class KeptPicturesSettle : public ::testing::TestWithParam<SettleCase> {};

} // namespace

// The start's look: a picture whose note was stored goes; one whose note
// was not stays kept and its photo is let go; a note without its picture goes.
// When the notes could not be read, a noted picture stays as it is, note and
// all, and is not made a note now; one without a note is.
TEST_P(KeptPicturesSettle, StoredOnesGoTheOthersStay)
{
    const SettleCase& c = GetParam();
    TempHome home;
    const QString dir = KeptPictures::folder();
    const QString kept = KeptPictures::keepOne(dir, {QStringLiteral("/tmp/a.png"), "PNG-A", QString()});
    ASSERT_FALSE(kept.isEmpty());
    if (c.noted) {
        ASSERT_TRUE(KeptPictures::notePlaced(kept, QStringLiteral("photo_7.jpg")));
    }
    if (c.pictureGone) {
        ASSERT_TRUE(QFile::remove(kept));
    }
    QStringList asked, dropped;
    const QStringList left = KeptPictures::settle(
        dir,
        [&](const QStringList& photos) -> std::optional<QStringList> {
            asked = photos;
            if (c.unread)
                return std::nullopt;
            return c.photoStored ? photos : QStringList();
        },
        [&](const QString& photo) { dropped << photo; });
    if (c.unread && c.noted) {
        EXPECT_TRUE(left.isEmpty());
        EXPECT_TRUE(dropped.isEmpty());
        EXPECT_EQ(QFile::exists(kept), !c.pictureGone);
        EXPECT_EQ(KeptPictures::placedAs(kept), QStringLiteral("photo_7.jpg")) << "the note went";
        return;
    }
    const bool stays = !c.pictureGone && !(c.noted && c.photoStored);
    EXPECT_EQ(left, stays ? QStringList{kept} : QStringList());
    EXPECT_EQ(QFile::exists(kept), stays);
    EXPECT_EQ(dropped, c.noted && !c.photoStored && !c.pictureGone ? QStringList{QStringLiteral("photo_7.jpg")}
                                                                   : QStringList());
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".placed")).isEmpty())
        << "a note is left";
    EXPECT_TRUE(KeptPictures::placedAs(kept).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptPicturesSettle,
                         ::testing::Values(SettleCase{"notPlaced", false, false, false},
                                           SettleCase{"placedNotStored", true, false, false},
                                           SettleCase{"placedAndStored", true, true, false},
                                           SettleCase{"onlyTheNoteLeft", true, false, true},
                                           SettleCase{"placedUnread", true, false, false, true},
                                           SettleCase{"onlyTheNoteLeftUnread", true, false, true, true},
                                           SettleCase{"notPlacedUnread", false, false, false, true}),
                         [](const ::testing::TestParamInfo<SettleCase>& info) { return std::string(info.param.name); });

namespace {

struct EndedCase {
    const char* name;
    bool kept;       // kept for the next start (with its note's photo)
    bool takenOut;   // the user took it out of the note shown
    bool stored;     // the end's saves left a stored note naming its photo
    bool unread;     // the notes could not be read
    bool keptGoes;   // the kept file (and its note) goes
    bool photoGoes;  // the photo is handed over to go (unless a note names it)
};

class KeptPicturesEnded : public ::testing::TestWithParam<EndedCase> {};

} // namespace

// The end's last look, once the store took the end's own saves: no kept file
// outlives a stored note naming its photo, and what the user took out, or
// what the run lost, leaves no photo behind.
TEST_P(KeptPicturesEnded, NoKeptFileOutlivesItsStoredNote)
{
    const EndedCase& c = GetParam();
    TempHome home;
    const QString dir = KeptPictures::folder();
    const QString photo = QStringLiteral("photo_9.jpg");
    QString kept;
    if (c.kept) {
        kept = KeptPictures::keepOne(dir, {QStringLiteral("/tmp/a.png"), "PNG-A", photo});
        ASSERT_FALSE(kept.isEmpty());
    }
    QStringList dropped;
    KeptPictures::settleEnded(
        {{photo, kept, c.takenOut}},
        [&](const QStringList& photos) -> std::optional<QStringList> {
            if (c.unread)
                return std::nullopt;
            return c.stored ? photos : QStringList();
        },
        [&](const QString& p) { dropped << p; });
    if (c.kept) {
        EXPECT_EQ(QFile::exists(kept), !c.keptGoes);
        EXPECT_EQ(KeptPictures::placedAs(kept).isEmpty(), c.keptGoes);
    }
    EXPECT_EQ(dropped, c.photoGoes ? QStringList{photo} : QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptPicturesEnded,
    ::testing::Values(EndedCase{"keptAndStored", true, false, true, false, true, false},
                      EndedCase{"keptNotStored", true, false, false, false, false, false},
                      EndedCase{"keptUnread", true, false, true, true, false, false},
                      EndedCase{"keptTakenOut", true, true, false, false, true, true},
                      EndedCase{"keptTakenOutUnread", true, true, false, true, true, true},
                      EndedCase{"lostNotStored", false, false, false, false, false, true},
                      EndedCase{"lostStored", false, false, true, false, false, true},
                      EndedCase{"takenOutNeverKept", false, true, false, false, false, true}),
    [](const ::testing::TestParamInfo<EndedCase>& info) { return std::string(info.param.name); });
