// A received note's import ended at each of its steps: afterwards the store
// holds the whole note or none of it, and no picture file lies about that no
// note names.

#include "BackupFixture.h"

#include "backup/BackupPaths.h"
#include "backup/TransferPackage.h"
#include "store/ports/BackupStore.h"
#include "toolkit/dates/FunctionDates.h"

#include <QDir>
#include <QFile>

namespace {

using TransferPackage::ImportStep;

// Thrown by a step hook: the import stops there as a killed process would,
// with nothing after it run (its open store change rolls back).
struct Ended {};

enum class End {
    Killed,          // the process ends at the step; the next start settles
    ScratchRemoved,  // the scratch folder is emptied under the import, which goes on
};

struct Case {
    const char* label;
    ImportStep step;
    End end;
};

const char* stepName(ImportStep s)
{
    switch (s) {
    case ImportStep::PackageRead: return "package read";
    case ImportStep::FilesWritten: return "files written";
    case ImportStep::FileMovingIn: return "last file moving in";
    case ImportStep::FilesMovedIn: return "files moved in";
    case ImportStep::RowStored: return "row stored";
    }
    return "?";
}

class TransferImportEndsTest : public BackupTest {
protected:
    QString package() const { return BackupPaths::scratchFolder() + "/VelvetQuilo_TransferNote.ql"; }
    QString temp() const { return BackupPaths::tempFolder(); }

    QStringList pictureFiles() const
    {
        QStringList files;
        for (const QString& folder : {QStringLiteral("image"), QStringLiteral("draw"), QStringLiteral("map")}) {
            for (const QString& name : QDir(folderPath(folder)).entryList(QDir::Files))
                files << folder + "/" + name;
        }
        files.sort();
        return files;
    }

    // A note named title with `pictures` picture files (0, 1, or 4: two
    // photos, a drawing and a map) and picture marks in its text.
    int note(const QString& title, int pictures)
    {
        Data_Note n;
        n.setTitle(title);
        n.setSettitle(1);
        const int idx = addNote(n, title + " text");
        if (pictures >= 1) {
            putFile("image", title + "_1.jpg", testBytes(3000, 1));
            QStringList photos{title + "_1.jpg"};
            if (pictures > 1) {
                putFile("image", title + "_2.jpg", testBytes(2000, 2));
                putFile("draw", title + "_d.jpg", testBytes(1500, 3));
                putFile("map", title + "_m.jpg", testBytes(1200, 4));
                photos << title + "_2.jpg";
                EXPECT_TRUE(gDBAccess->updateNoteAttachWithDrawArray({title + "_d.jpg"}, idx, false));
                EXPECT_TRUE(gDBAccess->updateNoteAttachWithMapInfo("1|2|here|" + title + "_m.jpg", idx, false));
            }
            EXPECT_TRUE(gDBAccess->updateNoteAttachWithImageArray(photos, idx, false));
            EXPECT_TRUE(gDBAccess->updateNoteAttachInfo(pictures > 1 ? "IMAGE|44|IMAGE|44" : "IMAGE|44", idx, false));
        }
        return idx;
    }

    FunctionDates dates;
};

TEST_F(TransferImportEndsTest, AnImportEndedAtAnyStepLeavesTheWholeNoteOrNoneAndNoStrayFile)
{
    QList<Case> cases;
    for (ImportStep step : {ImportStep::PackageRead, ImportStep::FilesWritten, ImportStep::FileMovingIn,
                            ImportStep::FilesMovedIn, ImportStep::RowStored}) {
        cases << Case{"killed", step, End::Killed};
        if (step != ImportStep::RowStored)
            cases << Case{"scratch removed", step, End::ScratchRemoved};
    }
    int made = 0;
    for (const int pictures : {0, 1, 4}) {
        for (const Case& c : cases) {
            const QString title = QStringLiteral("n%1").arg(++made);
            SCOPED_TRACE(QStringLiteral("%1 pictures, %2 at %3").arg(pictures).arg(c.label, stepName(c.step)).toStdString());
            const int source = note(title, pictures);
            BackupStore store(*gDBAccess);
            ASSERT_TRUE(TransferPackage::makeNoteZipFile(store, source, package(), 1781000000.0).ok);
            const QStringList before = pictureFiles();
            const int notesBefore = noteCount();

            int moves = 0;
            bool ended = false;
            const TransferPackage::StepHook hook = [&](ImportStep s) {
                if (s == ImportStep::FileMovingIn && ++moves < pictures)
                    return;   // the last one
                if (s != c.step || ended)
                    return;
                ended = true;
                if (c.end == End::Killed)
                    throw Ended{};
                QDir(temp()).removeRecursively();
            };
            TransferPackage::Imported got;
            try {
                got = TransferPackage::loadNoteFile(store, dates, package(), temp(), hook);
            } catch (const Ended&) {
                // The next start.
                TransferPackage::settleLeftByLastImport(store);
            }

            const int arrived = noteCount() - notesBefore;
            ASSERT_GE(arrived, 0);
            ASSERT_LE(arrived, 1);
            EXPECT_FALSE(QFile::exists(TransferPackage::pendingFilesPath()));
            const QStringList after = pictureFiles();
            if (c.end == End::ScratchRemoved || !ended)
                EXPECT_EQ(got.ok, arrived == 1);   // told as it is
            if (arrived == 0) {
                EXPECT_EQ(after.join(" ").toStdString(), before.join(" ").toStdString());   // no stray file
                continue;
            }
            // The whole note: every picture it names is there, and nothing else came.
            const int idx = TestDB::scalar(dbPath(), QStringLiteral("SELECT max(idx) FROM note WHERE title='%1'").arg(title))
                                .toInt();
            ASSERT_NE(idx, source);
            ASSERT_GT(idx, 0);
            QStringList named;
            for (const QString& n : gDBAccess->getNoteAttachImage(idx).split('|', Qt::SkipEmptyParts))
                named << "image/" + n;
            for (const QString& n : gDBAccess->getNoteAttachDraw(idx).split('|', Qt::SkipEmptyParts))
                named << "draw/" + n;
            const QStringList map = gDBAccess->getNoteAttachMap(idx).split('|');
            if (map.size() == 4)
                named << "map/" + map[3];
            EXPECT_EQ(named.size(), pictures);
            QStringList expected = before + named;
            expected.sort();
            EXPECT_EQ(after.join(" ").toStdString(), expected.join(" ").toStdString());
            EXPECT_EQ(gDBAccess->getNoteAttachInfo(idx), gDBAccess->getNoteAttachInfo(source));
            EXPECT_EQ(gDBAccess->getNoteTextByIdx(idx), title + " text");
        }
    }
}

} // namespace
