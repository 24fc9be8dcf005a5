// Our settings format reads what Qt's INI format wrote with the same keys and
// values, and decodes nothing Qt's own reader would decode with QDataStream.

#include "platform/core/SettingsFormat.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// An encoded int 5, the form Qt writes for a value it has no text for.
const QByteArray kEncodedInt = "@Variant(\\0\\0\\0\\x2\\0\\0\\0\\0\\x5)";
// The UTF-8 byte order mark. The cases put it in front of a value as well as at the start of a
// file, and Qt's reader finds the encoded value behind it in both places.
const QByteArray kBom = "\xef\xbb\xbf";

// True for a value only a decoding of "@Variant(...)" or "@DateTime(...)" gives.
bool decoded(const QVariant& v)
{
    // Text types and a missing value are the only innocent results, and a mixed list is judged by
    // its elements. Any other type counts as decoded, so a payload of a kind no case uses would be
    // noticed too.
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::QString:
    case QMetaType::QStringList:
        return false;
    case QMetaType::QVariantList:
        for (const QVariant& e : v.toList())
            if (decoded(e))
                return true;
        return false;
    default:
        return true;
    }
}

// Takes an open QSettings, so the same check serves Qt's format and ours.
QStringList decodedKeys(QSettings& settings)
{
    QStringList keys;
    for (const QString& key : settings.allKeys())
        if (decoded(settings.value(key)))
            keys.append(key);
    return keys;
}

// A failed ASSERT_* leaves this helper only; the test itself carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// QSettings shares what it read of a file among all its objects for that
// path, whatever their format: each format reads a copy of its own.
QString copyOf(const QString& path, const QString& name)
{
    // QFile::copy() does not overwrite, so an older copy is removed first. The check is an EXPECT
    // because ASSERT_* cannot be used in a function that returns a value.
    const QString copy = QFileInfo(path).absolutePath() + "/" + name;
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(path, copy));
    return copy;
}

} // namespace

TEST(SettingsFormat, EncodedValuesAreNeverDecoded)
{
    const struct {
        const char* name;
        QByteArray line;
    } cases[] = {
        {"byte order mark before the value", "d=" + kBom + kEncodedInt + "\n"},
        {"byte order mark inside quotes", "d=" + kBom + "\"" + kEncodedInt + "\"\n"},
        {"byte order mark, then a dropped escape", "d=" + kBom + "\\z" + kEncodedInt + "\n"},
        {"plain", "d=" + kEncodedInt + "\n"},
        {"quoted", "d=\"" + kEncodedInt + "\"\n"},
        {"hex escape", "d=\\x40" + kEncodedInt.mid(1) + "\n"},
        {"octal escape", "d=\\100" + kEncodedInt.mid(1) + "\n"},
        {"joined line", "d=\\\n" + kEncodedInt + "\n"},
        {"list element", "d=a, " + kEncodedInt + "\n"},
        {"date and time", "d=@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%\\x8c\\x87\\0\\0\\0\\0\\x1)\n"},
        {"in a section", "[group]\nd=" + kEncodedInt + "\n"},
        {"after a file's byte order mark", kBom + "d=" + kEncodedInt + "\n"},
    };
    // Keys that share characters with the encoded cases but must survive: an escaped @, and a
    // comma and @ inside quotes.
    const QByteArray before = "[General]\nkeep=5\nmail=me@example.com\nat=@@literal\nquotedList=\"a, @b\"\n";
    const QByteArray after = "\n[tail]\nkeep2=6\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        // A file's byte order mark must be its very first bytes, so that case goes before the
        // innocent keys; the others follow them. The key is still plain d, as it stands outside
        // any section.
        writeFile(path, c.line.startsWith(kBom) ? c.line + before + after : before + c.line + after);
        {
            // The control: if Qt's reader found nothing to decode, the checks on ours would prove
            // nothing.
            QSettings qt(copyOf(path, "qt.ini"), QSettings::IniFormat);
            ASSERT_FALSE(decodedKeys(qt).isEmpty()) << "Qt's own reader no longer decodes this case";
        }
        QSettings ours(path, SettingsFormat::format());
        EXPECT_EQ(ours.status(), QSettings::NoError);
        EXPECT_TRUE(decodedKeys(ours).isEmpty());
        // The key reads as absent, not as raw text, and the whole value goes: in the list case the
        // plain "a" before the encoded element is lost as well. The section case stores its key as
        // group/d, hence the second check.
        EXPECT_FALSE(ours.value("d").isValid()) << ours.value("d").toString().toStdString();
        EXPECT_FALSE(ours.value("group/d").isValid());
        EXPECT_EQ(ours.value("keep").toString(), "5");
        EXPECT_EQ(ours.value("mail").toString(), "me@example.com");
        EXPECT_EQ(ours.value("at").toString(), "@literal");
        EXPECT_EQ(ours.value("quotedList").toString(), "a, @b");
        EXPECT_EQ(ours.value("tail/keep2").toString(), "6");
    }
}

// Values of every kind the app stores, and texts with every character Qt
// escapes or quotes.
QSettings::SettingsMap storedValues()
{
    QSettings::SettingsMap values;
    values["count"] = 42;
    values["negative"] = -7;
    values["flag"] = true;
    values["off"] = false;
    // Seventeen significant digits are enough to get the same double back from its text.
    values["time"] = QString::number(1781000000.123456, 'g', 17);
    values["empty"] = QString("");
    values["spaces"] = QString("  padded  ");
    values["at"] = QString("@Variant(not encoded)");
    values["at2"] = QString("@@two");
    values["commas"] = QString("a, b,c;d=e");
    // The literals are split because C++ would read \x01 followed by 1 as one longer escape. The
    // written file has the same trap: a control character followed by a hex digit must not merge
    // with it when read back.
    values["controls"] = QString("tab\there\nline\r\a\b\f\v\x01" "1\x1f" "f\"q\" back\\slash");
    // The NUL is built as a QChar, since a C string would end there. The 7 after it is an octal
    // digit, so a careless \0 followed by 7 would read back as the single character 7.
    values["nul"] = QString(QChar(0)) + "7";
    values["unicode"] = QString::fromUtf8("h\xc3\xa9llo \xe2\x98\x91 \xf0\x9f\x98\x80 \xef\xbb\xbf");
    // Each element tries one rule: a leading @, a comma that must not split, quotes, and blanks at
    // the ends.
    values["list"] = QStringList{"@a", "b,c", "\"q\"", " x "};
    values["one"] = QStringList{"only"};
    values["none"] = QStringList{};
    values["group/inner/deep"] = QString("deep value");
    values["group/plain"] = 3;
    // Keys outside any group are written under [General], so a group truly named General has to be
    // kept apart from them.
    values["General/odd"] = QString("section named General");
    // The slash splits this into a group and a key, and both parts hold characters that must be
    // escaped in names.
    values["key with space%/and:odd\\chars\xc3\xa9"] = QString("k");
    values["passcode"] = QString("0000");
    return values;
}

TEST(SettingsFormat, FilesQtWroteReadWithTheSameKeysAndValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    // The map is used twice: to fill the file and as the reference for what comes back.
    const QSettings::SettingsMap values = storedValues();
    {
        QSettings qt(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            qt.setValue(it.key(), it.value());
        qt.sync();
        ASSERT_EQ(qt.status(), QSettings::NoError);
    }
    QSettings qt(copyOf(path, "qt.ini"), QSettings::IniFormat);
    QSettings ours(copyOf(path, "ours.ini"), SettingsFormat::format());
    ASSERT_EQ(ours.status(), QSettings::NoError);
    // Same keys in the same order. Values are then compared as variants, so a text read as a list
    // by one side would show, and as strings too.
    EXPECT_EQ(ours.allKeys(), qt.allKeys());
    for (const QString& key : qt.allKeys()) {
        EXPECT_EQ(ours.value(key), qt.value(key)) << key.toStdString();
        EXPECT_EQ(ours.value(key).toString(), qt.value(key).toString()) << key.toStdString();
    }
    // Agreement with Qt is not enough, as both could lose the same thing; these two are also held
    // against what was stored.
    EXPECT_EQ(ours.value("unicode").toString(), values["unicode"].toString());
    EXPECT_EQ(ours.value("list").toStringList(), values["list"].toStringList());
}

// The opposite direction: our format writes, then both readers get a copy.
TEST(SettingsFormat, WhatItWritesQtReadsTheSameAndSoDoesItself)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    const QSettings::SettingsMap values = storedValues();
    {
        QSettings ours(path, SettingsFormat::format());
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ours.setValue(it.key(), it.value());
        ours.sync();
        ASSERT_EQ(ours.status(), QSettings::NoError);
    }
    QSettings qt(copyOf(path, "qt.ini"), QSettings::IniFormat);
    QSettings ours(copyOf(path, "ours.ini"), SettingsFormat::format());
    // The map is sorted by key, so keys() also fixes the order in which allKeys() must answer.
    EXPECT_EQ(qt.allKeys(), values.keys());
    EXPECT_EQ(ours.allKeys(), values.keys());
    for (const QString& key : values.keys()) {
        EXPECT_EQ(ours.value(key), qt.value(key)) << key.toStdString();
        // A string list of several elements has no single string form, so lists are left out here
        // and compared as lists below.
        if (values[key].metaType().id() != QMetaType::QStringList) {
            EXPECT_EQ(ours.value(key).toString(), values[key].toString()) << key.toStdString();
        }
    }
    EXPECT_EQ(ours.value("list").toStringList(), values["list"].toStringList());
    // The INI text of a one-element list looks just like a plain string, so it is asked for as a
    // list.
    EXPECT_EQ(ours.value("one").toStringList(), QStringList{"only"});
    EXPECT_TRUE(ours.value("none").toStringList().isEmpty());
}
