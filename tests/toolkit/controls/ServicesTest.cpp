/*
 * Covers small services without widgets: Base64 coding, calendar day counts, image attachments in
 * a text document, sound loading and network state. Most tests feed fixed input and compare exact
 * results, with the failing inputs beside the good ones. Sounds are looked up by name and the
 * returned path is passed to create, which gives null for anything it can't load. The network test
 * replaces a global probe, which has to be put back before the system's own state is read.
 */
#include "TempHome.h"
#include "toolkit/controls/services/Base64.h"
#include "toolkit/controls/services/NetworkReachable.h"
#include "toolkit/controls/services/SmallHelpers.h"
#include "toolkit/controls/services/SoundEffect.h"

#include <QDir>
#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <gtest/gtest.h>

namespace {

TEST(Base64Test, Rfc4648Vectors)
{
    // The lengths run from 0 to 6 to meet the three possible endings: two padding signs, one, or
    // none.
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::encode(QByteArray(c.plain)), QString::fromLatin1(c.encoded)) << c.plain;
        EXPECT_EQ(Base64::decode(QString::fromLatin1(c.encoded)), QByteArray(c.plain)) << c.plain;
    }
    QByteArray all;
    // Adds the zero byte and values above 127, which the text table lacks. 256 bytes leave a
    // remainder of 1 after division by 3, so this also ends in padding.
    for (int i = 0; i < 256; ++i)
        all += char(i);
    EXPECT_EQ(Base64::decode(Base64::encode(all)), all);
    EXPECT_EQ(Base64::encode(all), QString::fromLatin1(all.toBase64()));
}

TEST(Base64Test, LineBreaks)
{
    const QByteArray data(200, 'x');
    const QStringList lines = Base64::encodeWithLineLength(data, 76).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines[i].size(), 76);
    // 200 bytes make 67 groups of three, the last one padded, so 268 characters: three lines of 76
    // and one of 40.
    EXPECT_EQ(lines[3].size(), 268 - 3 * 76);
    EXPECT_FALSE(Base64::encodeWithLineLength(data, 0).contains(QLatin1Char('\n')));
    // Breaks fall between whole groups of four.
    const QStringList odd = Base64::encodeWithLineLength(data, 10).split(QLatin1Char('\n'));
    // A limit of 10 is not a multiple of 4, so the line runs on to the end of the group that
    // reaches it: 4, 8, 12.
    EXPECT_EQ(odd[0].size(), 12);
    EXPECT_EQ(Base64::decode(Base64::encodeWithLineLength(data, 10)), data);
}

TEST(Base64Test, DecodingSkipsForeignCharactersAndStopsAtPadding)
{
    // Line breaks, spaces and characters outside the alphabet are dropped, leaving Zm9vYmFy.
    EXPECT_EQ(Base64::decode(QStringLiteral("Zm9v\r\nYm FyÄ!")), QByteArray("foobar"));
    // Padding ends the data, so the second group is ignored and foo is not appended.
    EXPECT_EQ(Base64::decode(QStringLiteral("Zg==Zm9v")), QByteArray("f"));
    EXPECT_EQ(Base64::decode(QStringLiteral("***")), QByteArray());
}

TEST(SmallHelpersTest, DaysWithinEraCountsCalendarDays)
{
    const QTimeZone utc = QTimeZone::utc();
    // The names refer to the time of day: late is the earlier instant. The two are only two
    // minutes apart but on different dates, which counts as 1, or -1 when swapped.
    const QDateTime late(QDate(2013, 3, 9), QTime(23, 59), utc);
    const QDateTime early(QDate(2013, 3, 10), QTime(0, 1), utc);
    EXPECT_EQ(SmallHelpers::daysWithinEraFromDate(late, early, utc), 1);
    EXPECT_EQ(SmallHelpers::daysWithinEraFromDate(early, late, utc), -1);
    // 23 hours after 00:01 is 23:01 on the same date, so the count is 0.
    EXPECT_EQ(SmallHelpers::daysWithinEraFromDate(early, early.addSecs(3600 * 23), utc), 0);
    EXPECT_EQ(SmallHelpers::daysWithinEraFromDate(QDateTime(QDate(2012, 12, 31), QTime(12, 0), utc),
                                                  QDateTime(QDate(2013, 3, 1), QTime(12, 0), utc), utc),
              60);
    // The zone decides where a day ends.
    const QTimeZone seoul("Asia/Seoul");
    // Seoul is nine hours ahead of UTC: 14:00 becomes 23:00 on the 9th and 16:00 becomes 01:00 on
    // the 10th. In UTC both fall on one day.
    EXPECT_EQ(SmallHelpers::daysWithinEraFromDate(QDateTime(QDate(2013, 3, 9), QTime(14, 0), utc),
                                                  QDateTime(QDate(2013, 3, 9), QTime(16, 0), utc), seoul),
              1);
}

TEST(SmallHelpersTest, Attachments)
{
    QTextDocument empty;
    EXPECT_TRUE(SmallHelpers::allAttachments(empty).isEmpty());
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("ab"));
    QTextImageFormat img;
    img.setName(QStringLiteral("pic1"));
    c.insertImage(img);
    c.insertText(QStringLiteral("cd"));
    c.insertImage(img);
    c.insertImage(img);
    const auto found = SmallHelpers::allAttachments(doc);
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].toImageFormat().name(), QStringLiteral("pic1"));
    // An image takes one character position: ab fills 0 and 1, the first image 2, cd 3 and 4. The
    // last two are neighbours with the same format and must still be found separately.
    EXPECT_EQ(SmallHelpers::allAttachmentPositions(doc), (QList<int>{2, 5, 6}));
    EXPECT_FALSE(SmallHelpers::machine().isEmpty());
}

TEST(SoundEffectTest, OnlyWaveFilesMakeASound)
{
    TempHome home;
    EXPECT_EQ(SoundEffect::create(home.file(QStringLiteral("missing.wav"))), nullptr);
    EXPECT_EQ(SoundEffect::create(home.path()), nullptr);
    EXPECT_EQ(SoundEffect::create(QString()), nullptr);
    QFile junk(home.file(QStringLiteral("junk.wav")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a sound file at all");
    // Closed first so that the bytes are on disk when create reads them. The .wav name alone is
    // not enough to be accepted.
    junk.close();
    EXPECT_EQ(SoundEffect::create(junk.fileName()), nullptr);
}

TEST(SoundEffectTest, EveryAlarmSoundIsBuiltInAndPlaysSilentlyWithoutADevice)
{
    for (const char* name : {"alert_24.aif", "birdSound.aif", "alarmclock.aif", "trumpet.aif", "alert_43.aif",
                             "pianoAccentMelody.aif", "happyBirthday.aif", "musicalStringsChimes.aif"}) {
        const QString path = SoundEffect::builtinSoundPath(QString::fromLatin1(name));
        ASSERT_FALSE(path.isEmpty()) << name;
        auto sound = SoundEffect::create(path);
        ASSERT_NE(sound, nullptr) << name;
        // Nothing is asserted about the playback; the calls only have to return on a machine
        // without an audio device.
        sound->play();
        sound->stop();
    }
    EXPECT_TRUE(SoundEffect::builtinSoundPath(QStringLiteral("nothing.aif")).isEmpty());
}

TEST(NetworkReachableTest, AnswersFromTheLinkState)
{
    using NetworkReachable::LinkState;
    // The fields are known, reachable and cellular, in that order. A state that is not known
    // overrides the other two, so the last case answers false twice although both are set.
    const struct {
        LinkState state;
        bool reachable, cell;
    } cases[] = {{{true, true, false}, true, false},
                 {{true, true, true}, true, true},
                 {{true, false, false}, false, false},
                 {{false, true, true}, false, false}};  // unreadable: both false
    for (const auto& c : cases) {
        // The state is copied into the probe, which therefore doesn't depend on the loop variable.
        NetworkReachable::setProbeForTesting([s = c.state] { return s; });
        EXPECT_EQ(NetworkReachable::isNetworkReachable(), c.reachable);
        EXPECT_EQ(NetworkReachable::isCellNetwork(), c.cell);
    }
    // An empty function restores the system probe. Without this, currentState and later tests
    // would still see the last fake state.
    NetworkReachable::setProbeForTesting({});
    // The system probe answers without raising, whatever this machine has.
    const LinkState real = NetworkReachable::currentState();
    EXPECT_TRUE(real.known);
    // A cellular link may only be reported together with a reachable network.
    EXPECT_FALSE(!real.reachable && real.cellular);
}

} // namespace
