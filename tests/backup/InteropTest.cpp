// Our archives open with `unzip -P` under the default and a changed password;
// an archive of the older form made by `zip -P` (raw "&" in tags, addresses
// and other texts) restores; a wrong password is refused both ways.

#include "ArchiveItems.h"
#include "BackupFixture.h"

#include "platform/core/DataHome.h"
#include "platform/secrets/ServiceConfig.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Runs the external zip and unzip programs against the app's own backup and restore, so that each
// side has to read what the other wrote. run() is the bridge: it starts a program in a given
// folder and turns its outcome into one number, with 0 for success. The first test goes outward,
// from a note in the store through backup() to files that unzip extracts. The second goes inward,
// from handwritten XML packed by zip through restore() to values read back from the store. Both
// empty the note table before a restore, so that what they find afterwards must have come from the
// archive.
int run(const QString& program, const QStringList& args, const QString& dir, QByteArray* out = nullptr)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    // False when two minutes pass and also when the program could not be started. Both give -1,
    // which the callers' comparisons with 0 treat as a failure.
    if (!p.waitForFinished(120000))
        return -1;
    // Standard output comes first and then standard error, not in the order they were written. The
    // text serves as the message of a failed assertion.
    if (out)
        *out = p.readAllStandardOutput() + p.readAllStandardError();
    // After a crash the exit code means nothing, so it is replaced by -1.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class InteropTest : public BackupTest {
protected:
    // Stores one note with one picture, with "&" in both title and tag so that the index has
    // something to escape. An ASSERT that fails here leaves fill() but not the test that called
    // it, and noteIdx then stays 0.
    void fill()
    {
        putFile("image", "photo.jpg", testBytes(20000, 5));
        Data_Note n;
        n.setTitle("Tom & Jerry");
        n.setRegdate(1780000000.0);
        n.setTags("00000|R&D");
        const int idx = addNote(n, "the text");
        ASSERT_TRUE(gDBAccess->updateNoteAttachWithImageArray({"photo.jpg"}, idx, false));
        noteIdx = idx;
    }
    int noteIdx = 0;
};

} // namespace

TEST_F(InteropTest, OurArchiveExtractsWithUnzipUnderTheDefaultAndAChangedPassword)
{
    fill();
    // A value in the environment must not stand in for the two passwords tried here; the check of
    // backupPassword() in each round shows which one is in force.
    qunsetenv("VQ_BACKUP_PASSWORD");
    for (const QString& password : {ServiceConfig::defaultBackupPassword(), QStringLiteral("changed2password")}) {
        // The first round writes no setting, so it covers the default as it applies when nothing
        // was chosen.
        if (password != ServiceConfig::defaultBackupPassword()) {
            ASSERT_TRUE(ServiceConfig::setValue("backup/password", password));
        }
        ASSERT_EQ(ServiceConfig::backupPassword(), password);
        // The archive of backup(1) is looked for in the backup folder under the data home, while
        // that of backup(0) is found through documentsFile() in other tests.
        const QString name = backup(1);
        ASSERT_FALSE(name.isEmpty());
        const QString archive = DataHome::quiloFolder() + "/backup/" + name;
        // A folder for each password keeps the files of the first round out of the listing of the
        // second.
        const QString out = home->file("out-" + password);
        QDir().mkpath(out);
        QByteArray log;
        // With -o unzip overwrites without asking; a question would leave it waiting for an answer
        // until run() gives up.
        ASSERT_EQ(run("unzip", {"-P", password, "-o", archive, "-d", out}, home->path(), &log), 0) << log.constData();
        // The list is compared whole, so an extra entry in the archive fails as surely as a lost
        // one. QDir::Name fixes the order that the expected list relies on.
        EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
                  (QStringList{"noteinfo.xml", "photo.jpg", QStringLiteral("text_%1.txt").arg(noteIdx)}));
        QFile text(out + QStringLiteral("/text_%1.txt").arg(noteIdx));
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        EXPECT_EQ(text.readAll(), "the text");
        QFile photo(out + "/photo.jpg");
        ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
        // The same arguments as in fill() must give the same bytes again, so no copy of the
        // picture has to be kept.
        EXPECT_EQ(photo.readAll(), testBytes(20000, 5));
        // This folder is not made beforehand. If unzip writes nothing, the listing below is empty
        // and the loop has nothing to compare.
        const QString wrongOut = home->file("wrong-" + password);
        EXPECT_NE(run("unzip", {"-P", "wrongpassword1", "-o", archive, "-d", wrongOut}, home->path()), 0);
        // The old cipher checks one byte of the password: about one wrong
        // password in 256 gets past it, and unzip then writes garbage before
        // the checksum fails. What must never come out is the real content.
        for (const QString& entry : QDir(wrongOut).entryList(QDir::Files)) {
            QFile wrong(wrongOut + "/" + entry);
            QFile right(out + "/" + entry);
            ASSERT_TRUE(wrong.open(QIODevice::ReadOnly));
            ASSERT_TRUE(right.open(QIODevice::ReadOnly));
            EXPECT_NE(wrong.readAll(), right.readAll()) << entry.toStdString();
        }
        QFile::remove(archive);
    }
    // An archive made under the default restores with the setting changed.
    ASSERT_TRUE(ServiceConfig::setValue("backup/password", ServiceConfig::defaultBackupPassword()));
    // Made under the default and restored after the setting has changed, so restore must not
    // depend on the current setting alone.
    const QString name = backup(0);
    ASSERT_FALSE(name.isEmpty());
    ASSERT_TRUE(ServiceConfig::setValue("backup/password", "changed2password"));
    // Without this the note would still be there, and a count of 1 would prove nothing about the
    // restore.
    ASSERT_TRUE(gDBAccess->exec("DELETE FROM note"));
    EXPECT_EQ(restore(0, name), BackupFunction::kMerged);
    EXPECT_EQ(noteCount(), 1);
}

TEST_F(InteropTest, AnOlderArchiveMadeByZipRestores)
{
    // The older writer escaped only titles: raw "&" in tags, address and extratext3.
    const QString src = home->file("old");
    QDir().mkpath(src);
    // The lambda returns nothing, as ASSERT_TRUE requires; a failed open leaves the lambda and not
    // the test.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(src + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Titles are percent-encoded and then escaped for XML: "Tom%20&amp;%20Jerry%20100%25" becomes
    // "Tom & Jerry 100%". The numbers tie the parts together: folderidx 4 points to the folder
    // item with idx 4, and idx 12 to text_12.txt. The html value 17 is 0x11, the picture bit 0x1
    // and the map bit 0x10.
    write("noteinfo.xml",
          "<velvetquilobackup><packversion>1</packversion><folder><folderitem><idx>4</idx><title>Tom%20&amp;%20Co"
          "</title><iconidx>1</iconidx><themeidx>1</themeidx><fontidx>0</fontidx><fontsize>16</fontsize><bgidx>0</bgidx>"
          "<listviewmode>0</listviewmode><listorder>0</listorder><listorder2>0</listorder2><type>0</type>"
          "<themetype>0</themetype><sync>1</sync></folderitem></folder><note><noteitem><idx>12</idx>"
          "<folderidx>4</folderidx><regdate>1780000000.000000</regdate><settitle>1</settitle>"
          "<title>Tom%20&amp;%20Jerry%20100%25</title><fontsize>16</fontsize><fontidx>0</fontidx><bgidx>0</bgidx>"
          "<checked>0</checked><notetype>0</notetype><priority>0</priority><duedate>0.000000</duedate>"
          "<createdate>1780000000.000000</createdate><nodate>1</nodate><repeatmode>0</repeatmode>"
          "<repeatdayofweek0>0</repeatdayofweek0><repeatdayofweek1>0</repeatdayofweek1>"
          "<repeatdayofweek2>0</repeatdayofweek2><repeatdayofweek3>0</repeatdayofweek3>"
          "<repeatdayofweek4>0</repeatdayofweek4><repeatdayofweek5>0</repeatdayofweek5>"
          "<repeatdayofweek6>0</repeatdayofweek6><repeatunit>0</repeatunit><repeatcount>0</repeatcount>"
          "<mapinfo>37.5|127.0|Tom & Jerry St|old_map.jpg</mapinfo><imageinfo>old.jpg</imageinfo><drawinfo></drawinfo>"
          "<attachinfo></attachinfo><html>17</html><tags>R&D,B&B</tags><extraint1>0</extraint1><extraint2>0</extraint2>"
          "<extraint3>0</extraint3><extratext3>a & b</extratext3><alarm>0</alarm><alarmvalunit>0</alarmvalunit>"
          "<alarmvalcount>14</alarmvalcount></noteitem></note></velvetquilobackup>");
    write("text_12.txt", "old text");
    write("old.jpg", testBytes(3000, 8));
    write("old_map.jpg", testBytes(1000, 9));
    // zip does not create the folder of its target.
    QDir().mkpath(DataHome::documents());
    const QString archive = documentsFile("Quilo Backup 2013-7-4 09-05-33.qlb");
    QByteArray log;
    // Run inside src with bare file names, so that the entries carry no folder part and match the
    // names in the index.
    ASSERT_EQ(run("zip", {"-q", "-P", QString::fromLatin1(kDefaultPassword), archive, "old_map.jpg", "old.jpg",
                          "text_12.txt", "noteinfo.xml"},
                  src, &log),
              0)
        << log.constData();

    ASSERT_TRUE(gDBAccess->exec("DELETE FROM note"));
    ASSERT_EQ(restore(0, "Quilo Backup 2013-7-4 09-05-33.qlb"), BackupFunction::kMerged)
        << int(engine->report().failure);
    // The table was emptied before the restore, so the one row found is the restored note,
    // whatever index it was given.
    const int idx = TestDB::scalar(dbPath(), "SELECT idx FROM note").toInt();
    const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(idx);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->title(), "Tom & Jerry 100%");
    EXPECT_EQ(n->extratext3(), "a & b");
    EXPECT_EQ(n->html(), 17);
    QStringList tags = gDBAccess->getTagsFromNote(idx);
    // Sorted because the order in which the tags come back is not part of what is tested.
    tags.sort();
    EXPECT_EQ(tags, (QStringList{"B&B", "R&D"}));
    EXPECT_EQ(gDBAccess->getNoteTextByIdx(idx), "old text");
    // No local picture has this name, so the archived name is kept.
    EXPECT_EQ(gDBAccess->getNoteAttachImage(idx), "old.jpg");
    EXPECT_EQ(gDBAccess->getNoteAttachMap(idx), "37.5|127.0|Tom & Jerry St|old_map.jpg");
    EXPECT_EQ(fileBytes("image", "old.jpg"), testBytes(3000, 8));
    EXPECT_EQ(gDBAccess->getFolderWithIdx(n->folderidx())->title(), "Tom & Co");

    // The same archive under a wrong password: refused, nothing merged.
    ASSERT_TRUE(gDBAccess->exec("DELETE FROM note"));
    const QString wrong = documentsFile("wrong.qlb");
    // The text and the index are enough here, since the restore is to be refused before it merges
    // a note.
    ASSERT_EQ(run("zip", {"-q", "-P", "notourpassword", wrong, "text_12.txt", "noteinfo.xml"}, src), 0);
    EXPECT_EQ(restore(0, "wrong.qlb"), BackupFunction::kFailed);
    EXPECT_EQ(engine->report().failure, BackupReport::Failure::WrongPassword);
    // The table was emptied just before, so 0 shows that the refusal came without a partial merge.
    EXPECT_EQ(noteCount(), 0);
}
