// Every case is a file Qt's own INI reader decodes with QDataStream (checked
// first, so a case that stops reaching the decoder fails loudly); once the
// guard has cleaned it, Qt decodes nothing and the innocent keys are kept.

#include "platform/core/IniGuard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// An encoded int 5, the form Qt writes for a QVariant it has no text for.
const QByteArray kEncoded = "@Variant(\\0\\0\\0\\x2\\0\\0\\0\\0\\x5)";

// Plain text in an INI file comes back as a string or a string list, so an int or a date can only
// come from a decoded payload. A list holding one decoded element comes back as a QVariantList,
// hence the recursion: "k=a, " followed by the encoded int counts because its second element is 5.
bool decoded(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant& e : v.toList())
            if (decoded(e))
                return true;
        return false;
    }
    return v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::QDateTime;
}

// The QSettings lives only for this call, so none is open on the path while the guard rewrites the
// file. Keys carry their section: the case in [group] is found as group/k.
QStringList decodedKeys(const QString& path)
{
    QSettings raw(path, QSettings::IniFormat);
    QStringList keys;
    for (const QString& key : raw.allKeys())
        if (decoded(raw.value(key)))
            keys.append(key);
    return keys;
}

// ASSERT_* returns from this helper alone, and the calling test goes on. Opening without the Text
// flag keeps the mixed CR and LF endings of the cases as they are.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty, so comparing against non-empty bytes also fails
// when the file is absent.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// `name` labels a failure, and `text` is a piece of INI text with its own line endings, placed
// between the innocent keys.
struct Case {
    const char* name;
    QByteArray text;
};

} // namespace

TEST(IniGuard, NothingQtWouldDecodeSurvivesAndInnocentKeysStay)
{
    // Each text hides the marker from a plain search in another way or puts it in another place.
    // \x40 and octal \100 are both 64, the code of @, and mid(1) takes the literal @ off the
    // payload, so the marker exists only once the escape is resolved.
    const Case cases[] = {
        {"plain", "k=" + kEncoded + "\n"},
        {"carriage returns end lines", "a=1\rk=" + kEncoded + "\r"},
        {"joined line, then carriage returns", "x=$y\\\r\r\r\rk=" + kEncoded + "\n"},
        {"a quote spans the line end", "x=\"\n\"," + kEncoded + "\n"},
        {"hex escape", "k=\\x40" + kEncoded.mid(1) + "\n"},
        {"octal escape", "k=\\100" + kEncoded.mid(1) + "\n"},
        {"quoted", "k=\"" + kEncoded + "\"\n"},
        {"after an empty quote and blanks", "k=\"\"  " + kEncoded + "\n"},
        {"joined line at the value's start", "k=\\\n" + kEncoded + "\n"},
        {"joined line, LF CR", "k=\\\n\r" + kEncoded + "\n"},
        {"unknown escape dropped", "k=\\q" + kEncoded + "\n"},
        {"quote inside the marker", "k=@\"\"" + kEncoded.mid(1) + "\n"},
        {"list element", "k=a, " + kEncoded + "\n"},
        {"after a comment line", ";note\nk=" + kEncoded + "\n"},
        {"byte order mark", "\xef\xbb\xbfk=" + kEncoded + "\n"},
        {"in a section", "[group]\nk=" + kEncoded + "\n"},
    };
    // These keys resemble the dangerous ones but must stay: a doubled @ stands for one literal @,
    // and the comma and @ inside quotes make one string, not a list. The text ends in a newline so
    // that each case starts on a line of its own.
    const QByteArray before = "[General]\nkeep=5\nmail=me@example.com\nat=@@literal\nquotedList=\"a, @b\"\n";
    // The leading newline closes a case that ends in a bare CR, and the new section shows that
    // reading finds its place again after the cleaned part.
    const QByteArray after = "\n[tail]\nkeep2=6\n";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        const QByteArray original = before + c.text + after;
        writeFile(path, original);
        ASSERT_FALSE(decodedKeys(path).isEmpty()) << "Qt no longer decodes this case";

        const IniGuard::Outcome outcome = IniGuard::cleanFile(path);
        EXPECT_EQ(outcome.kind, IniGuard::Outcome::Cleaned);
        EXPECT_FALSE(outcome.dropped.isEmpty());
        // `aside` names a copy holding the file byte for byte as it was before cleaning, so what
        // was dropped can still be recovered.
        EXPECT_EQ(readFile(outcome.aside), original);
        EXPECT_TRUE(decodedKeys(path).isEmpty()) << readFile(path).toStdString();

        // Read through Qt again, not compared as bytes: what counts is the value a reader gets,
        // such as @@literal coming back as @literal.
        QSettings cleaned(path, QSettings::IniFormat);
        EXPECT_EQ(cleaned.value("keep").toInt(), 5);
        EXPECT_EQ(cleaned.value("mail").toString(), "me@example.com");
        EXPECT_EQ(cleaned.value("at").toString(), "@literal");
        EXPECT_EQ(cleaned.value("quotedList").toString(), "a, @b");
        EXPECT_EQ(cleaned.value("tail/keep2").toInt(), 6);
    }
}

// The values look like markers or need escaping, but Qt escaped them itself when writing. The
// guard must recognise that and leave the file's bytes alone.
TEST(IniGuard, FilesQtWroteAreLeftAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    {
        QSettings written(path, QSettings::IniFormat);
        written.setValue("at", "@Variant(not encoded)");
        written.setValue("list", QStringList{"@a", "b,c", "\"q\""});
        written.setValue("group/text", "line one\nline two; with = and \\");
        written.setValue("mail", "me@example.com");
        // The file has to be on disk, and its writer gone, before its bytes are taken for the
        // comparison.
        written.sync();
    }
    const QByteArray bytes = readFile(path);
    const IniGuard::Outcome outcome = IniGuard::cleanFile(path);
    EXPECT_EQ(outcome.kind, IniGuard::Outcome::Untouched);
    EXPECT_EQ(readFile(path), bytes);
    // An untouched file must leave no set-aside copy either; such copies are looked for by the
    // .bad- in their names.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.bad-*"}).isEmpty());

    QSettings read(path, QSettings::IniFormat);
    EXPECT_EQ(read.value("at").toString(), "@Variant(not encoded)");
    EXPECT_EQ(read.value("list").toStringList(), (QStringList{"@a", "b,c", "\"q\""}));
    EXPECT_EQ(read.value("group/text").toString(), "line one\nline two; with = and \\");
}

TEST(IniGuard, LinesAreCutAsQtCutsThem)
{
    struct LineCase {
        const char* text;
        std::vector<QByteArray> lines;
    };
    // Blank lines and comments yield no line, leading blanks are skipped, and a line break inside
    // quotes or after a backslash does not end the line. In the comment case a=1 is start 0,
    // length 3, and b=2 is start 16, length 3, since the nine and seven bytes before it are passed
    // over.
    const LineCase cases[] = {
        {"a=1\nb=2", {"a=1", "b=2"}},
        {"a=1\r\n\r\nb=2\r", {"a=1", "b=2"}},
        {"a=\"x\ny\"\nb=2", {"a=\"x\ny\"", "b=2"}},
        {"a=x\\\ny\nb=2", {"a=x\\\ny", "b=2"}},
        {"a=1;rest\n;whole\nb=2", {"a=1", "b=2"}},
        {"  [s]\n\tk = v", {"[s]", "k = v"}},
    };
    for (const LineCase& c : cases) {
        // A Line is only a start and a length, so this array must be the same text that was cut.
        const QByteArray text(c.text);
        std::vector<QByteArray> got;
        for (const IniGuard::Line& line : IniGuard::logicalLines(text))
            got.push_back(text.mid(line.start, line.length));
        EXPECT_EQ(got, c.lines) << c.text;
    }
}
