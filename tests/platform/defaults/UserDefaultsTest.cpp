/*
 * Runs the settings store against real files in a throwaway home folder. A test makes its TempHome
 * before opening a UserDefaults, because the store's path lies under that home. Values are then
 * set and pushed out with synchronize(), and the outcome is read back through a second store, the
 * file's inode or its raw bytes, so a value held only in memory cannot pass for a saved one.
 * Damaged or unwanted files are planted with writeFile() before open(). Refused writes are staged
 * with DiskFull, which acts while its object lives.
 */
#include "platform/defaults/UserDefaults.h"
#include "platform/core/SettingsFormat.h"

#include "DiskFull.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace {
// Creates the parent folders first, since a new home may have none. The ASSERT here leaves only
// this helper: the failure is recorded, but the calling test runs on. The bytes are flushed and
// the file closed as f goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}

TEST(UserDefaults, MissingKeysReadAsZeroFalseEmpty)
{
    TempHome home;
    UserDefaults d;
    // A home without a settings file opens successfully; only a file that cannot be used makes
    // open() return false.
    EXPECT_TRUE(d.open());
    EXPECT_EQ(d.integerForKey("OPT_X"), 0);
    EXPECT_FALSE(d.boolForKey("OPT_X"));
    EXPECT_EQ(d.doubleForKey("OPT_X"), 0.0);
    // A null string means the key is absent, which differs from a key stored with an empty text.
    EXPECT_TRUE(d.stringForKey("OPT_X").isNull());
    EXPECT_TRUE(d.path().startsWith(home.path() + "/Library/Preferences/"));
}

TEST(UserDefaults, ValuesSurviveReopen)
{
    TempHome home;
    {
        // This store lives in its own block, so it is gone before the second one opens and the
        // values can only come from the file.
        UserDefaults d;
        d.open();
        d.setInteger("OPT_I", -42);
        d.setBool("OPT_B", true);
        // Sixteen significant digits: text written with the usual six would come back as
        // 1765430000 and fail the comparison below.
        d.setDouble("OPT_D", 1765432109.123456);
        // Quote, equals sign, semicolon and brackets all mean something in INI syntax, and the
        // Korean letters need an encoding that keeps them.
        d.setString("OPT_S", QString::fromUtf8("암호 \"=;[x]"));
        // The literal makes an empty but non-null string. After the reopen the key must still
        // exist and its text must still be non-null.
        d.setString("OPT_E", "");
        ASSERT_TRUE(d.synchronize());
    }
    UserDefaults d;
    EXPECT_TRUE(d.open());
    EXPECT_EQ(d.integerForKey("OPT_I"), -42);
    EXPECT_TRUE(d.boolForKey("OPT_B"));
    EXPECT_DOUBLE_EQ(d.doubleForKey("OPT_D"), 1765432109.123456);
    EXPECT_EQ(d.stringForKey("OPT_S"), QString::fromUtf8("암호 \"=;[x]"));
    EXPECT_TRUE(d.hasKey("OPT_E"));
    EXPECT_FALSE(d.stringForKey("OPT_E").isNull());
}

TEST(UserDefaults, OnlyAChangedValueRewritesTheFile)
{
    TempHome home;
    UserDefaults d;
    d.open();
    d.setInteger("OPT_I", 3);
    d.setBool("OPT_B", false);
    d.setDouble("OPT_D", 0.5);
    d.setString("OPT_S", "x");
    ASSERT_TRUE(d.synchronize());
    // Each write replaces the file (a new inode); a synchronize with nothing new leaves it.
    auto inode = [&] {
        struct stat st {};
        // A file that cannot be found gives 0, so creating it would also count as a change.
        return ::stat(QFile::encodeName(d.path()).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const auto first = inode();
    struct Case {
        const char* what;
        std::function<void()> set;
        bool rewrites;
    };
    // The rows run in order on one store and build on the values set above. The "new key" row
    // stores false, which is also what an absent key reads as, yet it must reach the file. In the
    // last row a null string replaces "x", and that counts as a change too.
    const Case cases[] = {
        {"same integer", [&] { d.setInteger("OPT_I", 3); }, false},
        {"same bool", [&] { d.setBool("OPT_B", false); }, false},
        {"same double", [&] { d.setDouble("OPT_D", 0.5); }, false},
        {"same text", [&] { d.setString("OPT_S", "x"); }, false},
        {"other integer", [&] { d.setInteger("OPT_I", 4); }, true},
        {"other bool", [&] { d.setBool("OPT_B", true); }, true},
        {"new key", [&] { d.setBool("OPT_NEW", false); }, true},
        {"text as empty", [&] { d.setString("OPT_S", QString()); }, true},
    };
    auto before = first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        ASSERT_TRUE(d.synchronize());
        EXPECT_EQ(inode() != before, c.rewrites);
        // Moves on with every row, so a row is compared with the state just before it. The number
        // of a deleted file may be given out again later, so comparing with the first inode
        // throughout could miss a rewrite.
        before = inode();
    }
    UserDefaults reread;
    reread.open(d.path());
    EXPECT_EQ(reread.integerForKey("OPT_I"), 4);
    EXPECT_EQ(reread.stringForKey("OPT_S"), "");
    EXPECT_TRUE(reread.boolForKey("OPT_B"));
    // Asks for the key itself, because boolForKey would give false whether or not it was written.
    EXPECT_TRUE(reread.hasKey("OPT_NEW"));
    EXPECT_TRUE(reread.stringForKey("OPT_S").isEmpty());
}

TEST(UserDefaults, AValueTheFileReadsAsAListIsAlwaysSetAgain)
{
    TempHome home;
    QString path;
    {
        // Opened only to learn where the store keeps its file, which is then planted at that path.
        UserDefaults d;
        d.open();
        path = d.path();
    }
    writeFile(path, "[General]\nOPT_S=a, b\n");   // unquoted commas: a list to the reader
    UserDefaults d;
    ASSERT_TRUE(d.open());
    // A list of two entries turns into an empty string when read as text. A comparison by text
    // alone would therefore find nothing changed here and leave the old list in the file.
    d.setString("OPT_S", QString());
    ASSERT_TRUE(d.synchronize());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Looks at the raw bytes, since reading the key as text could not tell the leftover list from
    // an empty value.
    EXPECT_FALSE(f.readAll().contains("a, b"));
}

TEST(UserDefaults, BadFileIsMovedAsideNotDeleted)
{
    struct Case { const char* name; QByteArray bytes; };
    // The length is given because the first byte is zero: without it the array would end there and
    // be empty. Three escaped bytes and seven letters make 10.
    const Case cases[] = {
        {"binary", QByteArray("\x00\x01\x02garbage", 10)},
        {"not utf-8", QByteArray("[General]\nOPT_A=\xff\xfe\n")},
        {"not ini", QByteArray("this is not a settings file\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each row, so that exactly one moved file can be expected below.
        TempHome home;
        // Must be the name the store itself uses; under another name open() would find no file and
        // return true.
        const QString path = home.file("Library/Preferences/velvet-quilo.ini");
        writeFile(path, c.bytes);
        UserDefaults d;
        EXPECT_FALSE(d.open());
        EXPECT_FALSE(d.recoveryMessage().isEmpty());
        EXPECT_EQ(d.integerForKey("OPT_A"), 0);
        const QStringList aside = QDir(home.file("Library/Preferences")).entryList({"velvet-quilo.ini.bad-*"});
        // Stops the test here if nothing was moved, since aside[0] below needs an entry.
        ASSERT_EQ(aside.size(), 1);
        QFile kept(home.file("Library/Preferences/" + aside[0]));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes);
        // The store still works after recovery.
        d.setInteger("OPT_A", 3);
        EXPECT_TRUE(d.synchronize());
    }
}

TEST(UserDefaults, UnreadablePathIsMovedAside)
{
    // A folder where the file should be cannot be read, even by root.
    TempHome home;
    const QString path = home.file("Library/Preferences/velvet-quilo.ini");
    QDir().mkpath(path);
    UserDefaults d;
    EXPECT_FALSE(d.open());
    EXPECT_FALSE(d.recoveryMessage().isEmpty());
    d.setInteger("OPT_A", 1);
    EXPECT_TRUE(d.synchronize());
    // Shows that the folder was cleared out of the way and a regular file written in its place.
    EXPECT_TRUE(QFileInfo(path).isFile());
}

// Settings files written to hurt (data/): an integer beyond int, and a value
// Qt would decode with QDataStream and reserve gigabytes for.
TEST(UserDefaults, IntegersOutOfRangeReadAsTheDefault)
{
    TempHome home;
    const QString path = home.path() + "/Library/Preferences/velvet-quilo.ini";
    QFile hostile(QStringLiteral(VQ_DEFAULTS_DATA "/ini_integerForKey.ini"));
    ASSERT_TRUE(hostile.open(QIODevice::ReadOnly));
    // The leading line break ends the data file's last line in case it has no line end of its own,
    // so "small" starts a fresh one.
    writeFile(path, hostile.readAll() + "\nsmall=12.\nneg=-7\nhuge=-99999999999\nexp=1e3\nnan=nan\ninf=inf\n");
    UserDefaults d;
    // Odd numbers are not damage to the file: open() succeeds and the range is judged when the key
    // is read.
    EXPECT_TRUE(d.open());
    struct Case { const char* key; int expected; };
    // Decimal and exponent forms are accepted, so "12." gives 12 and "1e3" gives 1000. The huge
    // value lies below the int minimum and must give 0: cut to 32 bits it would be -1215752191,
    // and clamped it would be -2147483648.
    const Case cases[] = {{"sync", 0}, {"small", 12}, {"neg", -7}, {"huge", 0}, {"exp", 1000}, {"nan", 0}, {"inf", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(d.integerForKey(c.key), c.expected) << c.key;
}

TEST(UserDefaults, EncodedQtValuesReadAsMissingAndAreNeverDecoded)
{
    TempHome home;
    const QString path = home.path() + "/Library/Preferences/velvet-quilo.ini";
    QFile hostile(QStringLiteral(VQ_DEFAULTS_DATA "/ini_variant_oom.ini"));
    ASSERT_TRUE(hostile.open(QIODevice::ReadOnly));
    // The doubled backslashes put INI escapes in the file, not real zero bytes. Two harmless
    // values stand among the encoded ones: an @ in the middle of a text, and "@@literal", which is
    // how QSettings stores a text that begins with @.
    const QByteArray original = "[General]\nOPT_KEEP=5\nmail=me@example.com\nat=@@literal\n" + hostile.readAll()
        + "\nquoted=\"@Variant(\\0\\0\\0\\x9g)2)\"\nescaped=\\x40Variant(\\0\\0\\0\\x9g)2)\n"
          "list=a, @DateTime(\\0\\0\\0\\x10)\ncontinued=\\\n@Variant(x=1)\n";
    writeFile(path, original);
    UserDefaults d;
    EXPECT_TRUE(d.open());
    // The same kind of value in several spellings: from the data file, within quotes, with its @
    // written as the escape \x40, as a list entry, and on a line continued by a backslash.
    for (const char* key : {"k", "quoted", "escaped", "list", "continued"})
        EXPECT_FALSE(d.hasKey(key)) << key;
    EXPECT_EQ(d.integerForKey("OPT_KEEP"), 5);
    EXPECT_EQ(d.stringForKey("mail"), QStringLiteral("me@example.com"));
    EXPECT_EQ(d.stringForKey("at"), QStringLiteral("@literal"));
    // The file as it was is kept beside the cleaned one.
    const QStringList aside = QDir(QFileInfo(path).absolutePath()).entryList({"velvet-quilo.ini.bad-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(path).absolutePath() + "/" + aside[0]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), original);
}

TEST(UserDefaults, AByteOrderMarkBeforeAnEncodedValueDecodesNothing)
{
    TempHome home;
    const QString path = home.path() + "/Library/Preferences/velvet-quilo.ini";
    const QByteArray bom = "\xef\xbb\xbf";
    const QByteArray encoded = "@Variant(\\0\\0\\0\\x2\\0\\0\\0\\0\\x5)";   // an int 5
    // The mark stands directly after the equals sign, so a check of the value's first byte alone
    // would not meet the @. The three rows put it before the bare value, before the opening quote
    // and before an escape.
    writeFile(path, "[General]\nOPT_KEEP=7\nbare=" + bom + encoded + "\nquoted=" + bom + "\"" + encoded
                        + "\"\nescaped=" + bom + "\\z" + encoded + "\n");
    UserDefaults d;
    d.open();
    for (const char* key : {"bare", "quoted", "escaped"}) {
        EXPECT_FALSE(d.hasKey(key)) << key;
        // Had the value been decoded, this would read 5.
        EXPECT_EQ(d.integerForKey(key), 0) << key;
        EXPECT_TRUE(d.stringForKey(key).isEmpty()) << key;
    }
    EXPECT_EQ(d.integerForKey("OPT_KEEP"), 7);
}

namespace {

// One write of a sequence: whether the disk is full during it, and what synchronize() must return.
struct WriteStep {
    const char* name;
    bool diskFull;
    bool told;   // what synchronize says of this write
};

class UserDefaultsWrites : public ::testing::TestWithParam<std::vector<WriteStep>> {};

} // namespace

// Each write is told by its own outcome: a write with room after one the
// full disk refused says it was kept, and the file then holds every value,
// the refused write's too.
TEST_P(UserDefaultsWrites, EachWriteToldByItsOwnOutcome)
{
    TempHome home;
    UserDefaults d;
    ASSERT_TRUE(d.open());
    int n = 0;
    for (const WriteStep& step : GetParam()) {
        ++n;
        // Key and value share the step's number, so each step has something new to write and the
        // file shows which writes arrived.
        d.setInteger(QStringLiteral("OPT_WRITE%1").arg(n), n);
        bool kept = false;
        if (step.diskFull) {
            // Lives just for this block, so the next step finds room again.
            DiskFull disk;
            kept = d.synchronize();
        } else {
            kept = d.synchronize();
        }
        EXPECT_EQ(kept, step.told) << step.name;
        EXPECT_EQ(d.integerForKey(QStringLiteral("OPT_WRITE%1").arg(n)), n) << step.name << ": the run keeps it";
    }
    // What the file holds for the next start: every value of a write that
    // said it was kept, and of the refused ones before it.
    QFile file(d.path());
    const QByteArray held = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();   // none: never written
    // The number of the last write that was kept. For room, full, room it ends at 3, so the
    // refused second value is expected in the file as well; for a single full step it stays 0 and
    // nothing is expected.
    int lastKept = 0;
    for (int i = 0; i < int(GetParam().size()); ++i) {
        if (GetParam()[size_t(i)].told)
            lastKept = i + 1;
    }
    // The line end is part of the text searched for, so a longer number beginning with the same
    // digits would not match.
    for (int i = 1; i <= int(GetParam().size()); ++i)
        EXPECT_EQ(held.contains(QStringLiteral("OPT_WRITE%1=%1\n").arg(i).toUtf8()), i <= lastKept) << i << "\n"
                                                                                                   << held.toStdString();
}

// The mixed sequences all end with room, so their files must hold every value; the lone full step
// is the one that must leave nothing behind.
INSTANTIATE_TEST_SUITE_P(
    RoomFullRoom, UserDefaultsWrites,
    ::testing::Values(std::vector<WriteStep>{{"with room", false, true}},
                      std::vector<WriteStep>{{"full", true, false}},
                      std::vector<WriteStep>{{"with room", false, true}, {"full", true, false}, {"room again", false, true}},
                      std::vector<WriteStep>{{"full", true, false}, {"full again", true, false}, {"room again", false, true},
                                             {"with room", false, true}},
                      std::vector<WriteStep>{{"full", true, false}, {"room again", false, true}, {"full", true, false},
                                             {"room again", false, true}}));

// Keys put back to the file after a refused write read as the file holds
// them, and a later write with room stores nothing of what they held
// unwritten; a key not put back is still written by it.
TEST(UserDefaultsRevert, KeysPutBackReadAsTheFileAndAreNotWrittenLater)
{
    struct Case {
        const char* name;
        std::optional<QString> onFile;   // none: the file lacks the key
        std::optional<QString> changed;  // none: removed
    };
    const Case cases[] = {
        {"changed", QStringLiteral("1234"), QStringLiteral("5678")},
        {"set where the file has none", std::nullopt, QStringLiteral("5678")},
        {"removed", QStringLiteral("1234"), std::nullopt},
        {"set to an empty text", QStringLiteral("1234"), QString(QLatin1String(""))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        UserDefaults d;
        ASSERT_TRUE(d.open());
        const QString key = QStringLiteral("OPT_LOCK");
        if (c.onFile)
            d.setString(key, *c.onFile);
        // In the row without a value on file nothing has been set yet, and synchronize() must
        // still report success.
        ASSERT_TRUE(d.synchronize());
        if (c.changed)
            d.setString(key, *c.changed);
        else
            d.removeKey(key);
        // Changed in the same refused write but not put back, so it shows that the revert touches
        // only the keys it is given.
        d.setInteger(QStringLiteral("OPT_OTHER"), 7);
        {
            DiskFull disk;
            ASSERT_FALSE(d.synchronize());
        }
        d.revertToFile({key});
        EXPECT_EQ(d.hasKey(key), c.onFile.has_value());
        // An empty and a null string compare equal, which is why hasKey is checked as well.
        EXPECT_EQ(d.stringForKey(key), c.onFile.value_or(QString()));
        EXPECT_EQ(d.integerForKey(QStringLiteral("OPT_OTHER")), 7) << "a key not put back keeps its value";

        ASSERT_TRUE(d.synchronize());
        QFile file(d.path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Parses the file's bytes directly instead of asking a store, so that nothing held in
        // memory can colour the result.
        const QSettings::SettingsMap held = SettingsFormat::read(file.readAll());
        EXPECT_EQ(held.contains(key), c.onFile.has_value());
        EXPECT_EQ(held.value(key).toString(), c.onFile.value_or(QString()));
        EXPECT_EQ(held.value(QStringLiteral("OPT_OTHER")).toString(), QStringLiteral("7"));
    }
}
