// Drive folders of one title, made by another client (or the drive's own web
// page) under the app's folder: two or three of them, empty, with a note
// each, or with the first one in the trash; right under the app's folder or
// inside another folder there; met by this device's first run or by a later
// run after the first of them had synced. Every run ends, and ends done;
// each note that lives in a synced folder comes down once, into a folder of
// its own Drive folder, and nothing goes up twice.

#include "TwoDevicesFixture.h"

#include <QSet>

namespace {

enum class Holds { Empty, Notes, FirstTrashed };
enum class Place { Root, Nested };
enum class When { FirstRun, LaterRun };

struct SameTitleCase {
    int folders;
    Holds holds;
    Place place;
    When when;
};

std::string sameTitleName(const SameTitleCase& c)
{
    std::string name = c.folders == 2 ? "Two" : "Three";
    name += c.holds == Holds::Empty ? "Empty" : c.holds == Holds::Notes ? "WithNotes" : "FirstTrashed";
    name += c.place == Place::Root ? "_AtTheRoot" : "_Nested";
    name += c.when == When::FirstRun ? "_FirstRunOfANewDevice" : "_LaterRun";
    return name;
}

// A run of a handful of folders and notes ends in seconds; a stuck one never.
constexpr qint64 kRunBoundMs = 30000;

} // namespace

class DriveSameTitleFoldersTest : public TwoDevicesTest, public ::testing::WithParamInterface<SameTitleCase> {
protected:
    // The kth "Work" (1-based) under parent, with "Note k" when notes are asked.
    QString addWork(int k, const QString& parent, bool withNote)
    {
        const QString id =
            fake->addFile({{}, QStringLiteral("Work"), {}, kDriveFolderMimeType, false, {}, {}, {parent}, {}, {}, 0});
        folderIds.append(id);
        if (withNote) {
            DocxNoteSource s;
            s.text = noteTitle(k) + QStringLiteral("\nbody %1\n").arg(k);
            noteIds.append(addDocument(id, noteTitle(k), s));
        } else
            noteIds.append(QString());
        return id;
    }
    static QString noteTitle(int k) { return QStringLiteral("Note %1").arg(k); }
    // Another client moves the kth folder and its note to the trash.
    void trash(int k)
    {
        for (const QString& id : {folderIds.value(k - 1), noteIds.value(k - 1)}) {
            if (id.isEmpty())
                continue;
            std::optional<FakeDriveFile> f = fake->file(id);
            ASSERT_TRUE(f);
            f->trashed = true;
            fake->addFile(*f);
        }
    }
    // This device runs a minute on; the run ends within its bound, done.
    void runEndsDone(const char* which)
    {
        QElapsedTimer took;
        took.start();
        const int result = here();
        EXPECT_LT(took.elapsed(), kRunBoundMs) << which << ": the run took too long";
        ASSERT_EQ(result, SyncResult::Done) << which;
    }

    QStringList folderIds;
    QStringList noteIds;
};

TEST_P(DriveSameTitleFoldersTest, EveryRunEndsAndEveryNoteComesDownOnceInAFolder)
{
    const SameTitleCase c = GetParam();
    const bool notes = c.holds != Holds::Empty;
    QString parent = rootId;
    if (c.place == Place::Nested) {
        // "Projects" syncs, with a note of its own; the folders inside it do not.
        parent = fake->addFile(
            {{}, QStringLiteral("Projects"), {}, kDriveFolderMimeType, false, {}, {}, {rootId}, {}, {}, 0});
        DocxNoteSource s;
        s.text = QStringLiteral("Outer\nbody\n");
        addDocument(parent, QStringLiteral("Outer"), s);
    }
    if (c.when == When::LaterRun) {
        addWork(1, parent, notes);
        ASSERT_NO_FATAL_FAILURE(runEndsDone("the run before"));
        nextMinute();
        for (int k = 2; k <= c.folders; ++k)
            addWork(k, parent, notes);
    } else {
        nextMinute();
        for (int k = 1; k <= c.folders; ++k)
            addWork(k, parent, notes);
    }
    if (c.holds == Holds::FirstTrashed) {
        ASSERT_NO_FATAL_FAILURE(trash(1));
    }

    ASSERT_NO_FATAL_FAILURE(runEndsDone("the run meeting them"));
    const QStringList after = PeerNotes::contents();
    // Another run ends too and changes nothing here.
    ASSERT_NO_FATAL_FAILURE(runEndsDone("the next run"));
    EXPECT_EQ(asText(PeerNotes::contents()), asText(after));

    const bool synced = c.place == Place::Root;
    const int firstLive = c.holds == Holds::FirstTrashed ? 2 : 1;
    QSet<QString> noteFolders;
    for (int k = 1; k <= c.folders; ++k) {
        SCOPED_TRACE(k);
        const QString title = noteTitle(k);
        QStringList lines;
        for (const QString& line : after)
            if (line.contains(QLatin1Char('/') + title + QStringLiteral(": ")))
                lines << line;
        const bool wanted = notes && synced && k >= firstLive;
        ASSERT_EQ(lines.size(), wanted ? 1 : 0) << asText(after);
        if (wanted) {
            EXPECT_TRUE(lines[0].contains(QStringLiteral("|body %1").arg(k))) << lines[0].toStdString();
            const QString folder = lines[0].section(QLatin1Char('/'), 0, 0);
            EXPECT_TRUE(folder.startsWith(QStringLiteral("Work"))) << lines[0].toStdString();
            noteFolders.insert(folder);
        }
        // Nothing went up twice, and the other client's document stays.
        if (notes && k >= firstLive) {
            EXPECT_EQ(documents(title), 1);
        }
    }
    // Each Drive folder's notes in a local folder of their own.
    if (notes && synced) {
        EXPECT_EQ(noteFolders.size(), c.folders - firstLive + 1) << asText(after);
    }
    // One local folder per synced Drive folder, titles distinct on both sides.
    int workFolders = 0;
    for (const QString& line : after)
        workFolders += line.startsWith(QStringLiteral("[folder] Work")) ? 1 : 0;
    EXPECT_EQ(workFolders, synced ? c.folders - firstLive + 1 : 0) << asText(after);
    if (synced) {
        QSet<QString> driveTitles;
        for (const FakeDriveFile& f : fake->files())
            if (f.mimeType == kDriveFolderMimeType && !f.trashed && f.title.startsWith(QStringLiteral("Work")))
                driveTitles.insert(f.title);
        EXPECT_EQ(driveTitles.size(), c.folders - firstLive + 1);
    }
    if (c.place == Place::Nested) {
        EXPECT_EQ(after.filter(QStringLiteral("Projects/Outer: ")).size(), 1) << asText(after);
    }
}

std::vector<SameTitleCase> sameTitleCases()
{
    std::vector<SameTitleCase> cases;
    for (const int folders : {2, 3})
        for (const Holds holds : {Holds::Empty, Holds::Notes, Holds::FirstTrashed})
            for (const Place place : {Place::Root, Place::Nested})
                for (const When when : {When::FirstRun, When::LaterRun})
                    cases.push_back({folders, holds, place, when});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, DriveSameTitleFoldersTest, ::testing::ValuesIn(sameTitleCases()),
                         [](const auto& info) { return sameTitleName(info.param); });
