// Password archives both ways: ours open with `unzip -P`, those of `zip -P`
// (with and without data descriptors, deflated and stored) open with ours,
// and a wrong password is refused by both.

#include "TempHome.h"
#include "TextTestSupport.h"

#include "toolkit/text/ZipArchive.h"
#include "toolkit/text/ZipCipher.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

namespace {

// Runs a program in `dir` and returns its exit code. The result is -1 if it could not start,
// crashed or ran longer than two minutes, so a caller that compares with 0 catches these cases
// too. `out`, if given, receives standard output followed by standard error, but only when the
// program finished.
int run(const QString& program, const QStringList& args, const QString& dir, QByteArray* out = nullptr)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    // The arguments go to the program as a list with no shell between, so names with spaces or
    // Korean letters need no quoting.
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A fixed seed makes this repeatable: a test can call it again with the same arguments and
// compare, without keeping the first array.
QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QRandomGenerator g(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(g.bounded(256));
    return b;
}

struct Sample {
    const char* name;
    QByteArray bytes;
};

// Builds the list anew on each call, with equal content because the seeds are fixed. The picture
// must stay at index 1, since a test below refers to samples()[1]. Names are UTF-8 bytes and have
// to go through QString::fromUtf8.
QList<Sample> samples()
{
    return {
        {"text_12.txt", QByteArray("Tom & Jerry\n<b>R&D</b>\n").repeated(200)},
        {"img_1.jpg", randomBytes(300 * 1024, 7)},             // incompressible
        {"empty.txt", QByteArray()},
        {"\xED\x95\x9C\xEA\xB8\x80.jpg", randomBytes(1000, 9)},  // a Korean name
    };
}

// GoogleTest makes a new fixture object for each test, so each one works in its own TempHome.
// dir() creates a folder below it and returns the path.
class ZipPasswordTest : public ::testing::Test {
protected:
    QString dir(const QString& sub)
    {
        const QString p = home.file(sub);
        QDir().mkpath(p);
        return p;
    }
    TempHome home;
};

} // namespace

TEST(ZipCipherTest, DecryptUndoesEncryptAndTheHeaderCarriesTheCheckByte)
{
    QByteArray data = randomBytes(5000, 1);
    const QByteArray plain = data;
    ZipCipher enc("pw");
    // The key state moves on with each byte, so the header has to be made before the data is
    // encrypted, by the same object. The decrypting side must follow the same order, or the data
    // comes out wrong.
    QByteArray header = enc.makeHeader(0xAB);
    enc.encrypt(data.data(), data.size());
    EXPECT_NE(data, plain);
    ZipCipher dec("pw");
    dec.decrypt(header.data(), header.size());
    // The check byte is the last of the 12 header bytes and can be read only after the header is
    // decrypted.
    EXPECT_EQ(uint8_t(header[11]), 0xAB);
    dec.decrypt(data.data(), data.size());
    EXPECT_EQ(data, plain);
    // Without the flag the check byte is the top byte of the first value, 0x12 of 0x12345678. With
    // it, the high byte of the second value is used, 0xBE of 0xBEEF.
    EXPECT_EQ(ZipCipher::checkByte(0x12345678, 0xBEEF, false), 0x12);
    EXPECT_EQ(ZipCipher::checkByte(0x12345678, 0xBEEF, true), 0xBE);
}

TEST_F(ZipPasswordTest, OurArchiveExtractsWithUnzipAndKeepsNamesModesAndTimes)
{
    const QString src = dir("src");
    const QString archive = home.file("ours.zip");
    {
        ZipWriter zip;
        ASSERT_TRUE(zip.create(archive));
        zip.setPassword("quilo4backup27");
        for (const Sample& s : samples()) {
            const QString path = src + "/" + QString::fromUtf8(s.name);
            ASSERT_TRUE(writeBytes(path, s.bytes));
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
            // setFileTime works only on an open file. It comes after the content is written,
            // because writing would set the time anew.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // Zip keeps times in steps of two seconds, so the even 10 comes back exactly where an
            // odd second could not.
            ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2020, 5, 6), QTime(7, 8, 10)), QFileDevice::FileModificationTime));
            f.close();
            ASSERT_TRUE(zip.addFile(path, QString::fromUtf8(s.name))) << s.name;
        }
        ASSERT_TRUE(zip.addData("from memory", "noteinfo.xml"));
        ASSERT_TRUE(zip.close());
    }
    const QString out = dir("out");
    QByteArray log;
    // The option -o overwrites without asking; a question from unzip would leave the test waiting.
    ASSERT_EQ(run("unzip", {"-P", "quilo4backup27", "-o", archive, "-d", out}, home.path(), &log), 0) << log.constData();
    for (const Sample& s : samples()) {
        const QString path = out + "/" + QString::fromUtf8(s.name);
        EXPECT_EQ(readBytes(path), s.bytes) << s.name;
        const QFileInfo fi(path);
        EXPECT_EQ(fi.lastModified(), QDateTime(QDate(2020, 5, 6), QTime(7, 8, 10))) << s.name;
        // The user and group bits (Qt's 0x0FF0), as the source had them: 0640.
        EXPECT_EQ(QFile::permissions(path) & 0x0FF0,
                  QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup)
            << s.name;
    }
    EXPECT_EQ(readBytes(out + "/noteinfo.xml"), "from memory");

    // A wrong password: unzip refuses and writes nothing.
    const QString wrong = dir("wrong");
    EXPECT_NE(run("unzip", {"-P", "nottheone", "-o", archive, "-d", wrong}, home.path()), 0);
    EXPECT_FALSE(QFile::exists(wrong + "/img_1.jpg") && readBytes(wrong + "/img_1.jpg") == samples()[1].bytes);
}

TEST_F(ZipPasswordTest, ArchivesOfZipOpenWithOurReaderInEveryForm)
{
    const QString src = dir("src");
    QStringList names;
    for (const Sample& s : samples()) {
        ASSERT_TRUE(writeBytes(src + "/" + QString::fromUtf8(s.name), s.bytes));
        // zip runs inside `src` with these bare names, so the entries carry no folder and match
        // the names in samples().
        names << QString::fromUtf8(s.name);
    }
    const struct {
        const char* label;
        QStringList options;
        bool streamed;   // written to a pipe: data descriptors on every entry
    } forms[] = {
        {"deflated", {}, false},
        {"stored", {"-0"}, false},
        {"streamed", {}, true},
    };
    for (const auto& form : forms) {
        const QString archive = home.file(QStringLiteral("%1.zip").arg(form.label));
        QByteArray log;
        // The name `-` sends the archive to standard output, which goes straight into the file.
        // This is why run() is not used here, as it would collect that output itself.
        if (form.streamed) {
            QProcess p;
            p.setWorkingDirectory(src);
            p.setStandardOutputFile(archive);
            p.start("zip", QStringList{"-q", "-P", "pw-of-zip", "-"} + names);
            ASSERT_TRUE(p.waitForFinished(60000));
            ASSERT_EQ(p.exitCode(), 0);
        } else {
            ASSERT_EQ(run("zip", QStringList{"-q", "-P", "pw-of-zip"} + form.options + QStringList{archive} + names, src,
                          &log),
                      0)
                << log.constData();
        }
        ZipReader r;
        ASSERT_TRUE(r.open(archive)) << form.label;
        // Names and flags can be read before any password is set, because this encryption covers
        // only the data of the entries.
        for (const ZipEntryInfo& e : r.entries())
            EXPECT_TRUE(e.encrypted) << form.label << " " << e.name.toStdString();
        r.setPassword("pw-of-zip");
        for (const Sample& s : samples()) {
            QByteArray got;
            EXPECT_TRUE(r.readEntry(QString::fromUtf8(s.name), &got)) << form.label << " " << s.name;
            EXPECT_EQ(got, s.bytes) << form.label << " " << s.name;
        }
        // The password is changed on the open reader and applies from the next read on, even after
        // reads with the right one have succeeded.
        r.setPassword("wrong");
        QByteArray got;
        EXPECT_FALSE(r.readEntry("img_1.jpg", &got)) << form.label;
        EXPECT_EQ(r.lastStatus(), ZipStatus::WrongPassword) << form.label;
        EXPECT_TRUE(got.isEmpty());
        // An empty password on an encrypted entry also counts as wrong, and must not hand out the
        // encrypted bytes.
        r.setPassword({});
        EXPECT_FALSE(r.readEntry("img_1.jpg", &got)) << form.label;
        EXPECT_EQ(r.lastStatus(), ZipStatus::WrongPassword) << form.label;
    }
}

TEST_F(ZipPasswordTest, ExtractingChecksTheBoundAndLeavesNothingOnFailure)
{
    const QString archive = home.file("a.zip");
    {
        ZipWriter zip;
        ASSERT_TRUE(zip.create(archive));
        zip.setPassword("pw");
        ASSERT_TRUE(zip.addData(randomBytes(200000, 3), "big.jpg"));
        ASSERT_TRUE(zip.close());
    }
    ZipReader r;
    ASSERT_TRUE(r.open(archive));
    r.setPassword("pw");
    const QString dest = home.file("big.jpg");
    // The entry has 200000 bytes and the limit is 1000, so nothing may appear at the destination
    // even though the password is right.
    EXPECT_FALSE(r.extractEntry("big.jpg", dest, 1000));
    EXPECT_EQ(r.lastStatus(), ZipStatus::TooLarge);
    EXPECT_FALSE(QFile::exists(dest));
    r.setPassword("nope");
    // The limit of 1 << 20 is 1048576 bytes, well above the entry, so only the password can be the
    // cause here.
    EXPECT_FALSE(r.extractEntry("big.jpg", dest, 1 << 20));
    EXPECT_EQ(r.lastStatus(), ZipStatus::WrongPassword);
    EXPECT_FALSE(QFile::exists(dest));
    r.setPassword("pw");
    EXPECT_TRUE(r.extractEntry("big.jpg", dest, 1 << 20));
    // Only now, with the right password and enough room, does the file exist. The expected bytes
    // are made again from the same seed.
    EXPECT_EQ(readBytes(dest), randomBytes(200000, 3));
    EXPECT_FALSE(r.extractEntry("missing.jpg", dest, 1 << 20));
    EXPECT_EQ(r.lastStatus(), ZipStatus::Missing);
}

// Past 4 GiB an entry needs Zip64 records. Writing and checking 4 GiB takes
// about a minute: run with VQ_ZIP64_TEST=1.
TEST_F(ZipPasswordTest, AnEntryPastFourGigabytesUsesZip64)
{
    // Any value that is not empty turns the test on, even 0.
    if (qEnvironmentVariableIsEmpty("VQ_ZIP64_TEST"))
        GTEST_SKIP() << "set VQ_ZIP64_TEST=1 to write a 4 GiB entry";
    const QString src = home.file("huge.bin");
    {
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The size is 4294971392, just past the largest 32-bit value 4294967295. The LL suffix is
        // needed because 4 << 30 does not fit in an int.
        ASSERT_TRUE(f.resize((4LL << 30) + 4096));   // sparse zeros
    }
    const QString archive = home.file("huge.zip");
    {
        ZipWriter zip;
        ASSERT_TRUE(zip.create(archive));
        zip.setPassword("pw");
        ASSERT_TRUE(zip.addFile(src, "huge.bin"));
        // A small entry after the huge one shows that whatever follows it can still be found and
        // read.
        ASSERT_TRUE(zip.addData("small", "after.txt"));
        ASSERT_TRUE(zip.close());
    }
    // The source is no longer needed once the archive is closed, and what follows has to work from
    // the archive alone.
    QFile::remove(src);
    QByteArray log;
    // The option -t unpacks and checks each entry without writing 4 GiB to disk again.
    EXPECT_EQ(run("unzip", {"-P", "pw", "-t", archive}, home.path(), &log), 0) << log.constData();
    ZipReader r;
    ASSERT_TRUE(r.open(archive));
    r.setPassword("pw");
    ASSERT_EQ(r.entries().size(), 2);
    // A size cut to 32 bits would show here as 4096.
    EXPECT_EQ(r.entries()[0].size, quint64((4LL << 30) + 4096));
    QByteArray small;
    EXPECT_TRUE(r.readEntry("after.txt", &small));
    EXPECT_EQ(small, "small");
}
