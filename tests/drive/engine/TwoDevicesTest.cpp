// Two devices through one fake Drive: this test's store is one, a child
// process with a store of its own (drive_peer) the other. Full runs first,
// then incremental runs with changes on either side; afterwards both stores
// hold the same notes, and Drive holds each of them once.

#include "TwoDevicesFixture.h"

QString twodevices::drivePeerProgram()
{
    return QStringLiteral(DRIVE_PEER);
}

TEST_F(TwoDevicesTest, TheFirstRunsBringBothStoresToTheSameNotes)
{
    ASSERT_NO_FATAL_FAILURE(bothInStep());
    const QStringList want{QStringLiteral("/Loose: Loose|end"), QStringLiteral("Home/Keep: Keep|safe"),
                           QStringLiteral("Work/Plan: Plan|first"), QStringLiteral("[folder] Home"),
                           QStringLiteral("[folder] Work")};
    EXPECT_EQ(asText(PeerNotes::contents()), asText(want));
    // The other device's own note goes up and comes here.
    ASSERT_EQ(peerSync({QStringLiteral("add-note"), QStringLiteral("Work"), QStringLiteral("Theirs"),
                        QStringLiteral("Theirs\nfrom there")}),
              SyncResult::Done);
    ASSERT_EQ(here(), SyncResult::Done);
    EXPECT_EQ(asText(peerContents()), asText(PeerNotes::contents()));
    EXPECT_TRUE(PeerNotes::contents().contains(QStringLiteral("Work/Theirs: Theirs|from there")));
    for (const char* title : {"Plan", "Keep", "Loose", "Theirs"})
        EXPECT_EQ(documents(QString::fromLatin1(title)), 1) << title;
    EXPECT_EQ(driveFolders(kDriveRootFolderTitle), 1);
    EXPECT_EQ(driveFolders(QStringLiteral("Work")), 1);
}

// One change on one side; after that side's run and then the other's, both
// stores agree and hold the expected line (or lack the removed one).
struct ChangeCase {
    const char* name;
    bool onPeer;          // the change is made on the other device
    QStringList ops;      // drive_peer's words; the same change here
    const char* present;  // a line both stores then hold ("" none)
    const char* absent;   // a line neither holds any more ("" none)
};

class TwoDevicesChangeTest : public TwoDevicesTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(TwoDevicesChangeTest, TheChangeReachesTheOtherStore)
{
    const ChangeCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(bothInStep());
    if (c.onPeer) {
        ASSERT_EQ(peerSync(c.ops), SyncResult::Done);
        ASSERT_EQ(here(), SyncResult::Done);
    } else {
        nextMinute();
        ASSERT_TRUE(applyHere(c.ops));
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_EQ(peerSync(), SyncResult::Done);
    }
    const QStringList mine = PeerNotes::contents();
    EXPECT_EQ(asText(peerContents()), asText(mine));
    if (*c.present) {
        EXPECT_TRUE(mine.contains(QString::fromUtf8(c.present))) << mine.join(QLatin1Char('\n')).toStdString();
    }
    if (*c.absent) {
        EXPECT_FALSE(mine.contains(QString::fromUtf8(c.absent))) << mine.join(QLatin1Char('\n')).toStdString();
    }
    // Another round on both sides changes nothing.
    ASSERT_EQ(here(), SyncResult::Done);
    ASSERT_EQ(peerSync(), SyncResult::Done);
    EXPECT_EQ(asText(PeerNotes::contents()), asText(mine));
    EXPECT_EQ(asText(peerContents()), asText(mine));
}

namespace {
QStringList words(std::initializer_list<const char*> w)
{
    QStringList out;
    for (const char* s : w)
        out.append(QString::fromUtf8(s));
    return out;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(
    Changes, TwoDevicesChangeTest,
    ::testing::Values(
        ChangeCase{"createdHere", false, words({"add-note", "Home", "New", "New\nhere"}), "Home/New: New|here", ""},
        ChangeCase{"createdThere", true, words({"add-note", "Home", "New", "New\nthere"}), "Home/New: New|there", ""},
        ChangeCase{"editedHere", false, words({"edit-note", "Plan", "Plan\nsecond"}), "Work/Plan: Plan|second",
                   "Work/Plan: Plan|first"},
        ChangeCase{"editedThere", true, words({"edit-note", "Plan", "Plan\nthird"}), "Work/Plan: Plan|third",
                   "Work/Plan: Plan|first"},
        ChangeCase{"deletedHere", false, words({"delete-note", "Keep"}), "", "Home/Keep: Keep|safe"},
        ChangeCase{"deletedThere", true, words({"delete-note", "Keep"}), "", "Home/Keep: Keep|safe"},
        ChangeCase{"movedHere", false, words({"move-note", "Plan", "Home"}), "Home/Plan: Plan|first",
                   "Work/Plan: Plan|first"},
        ChangeCase{"movedThere", true, words({"move-note", "Plan", "Home"}), "Home/Plan: Plan|first",
                   "Work/Plan: Plan|first"},
        ChangeCase{"movedOutOfAFolderThere", true, words({"move-note", "Keep", ""}), "/Keep: Keep|safe",
                   "Home/Keep: Keep|safe"}),
    [](const auto& info) { return std::string(info.param.name); });

// The other device is killed (SIGKILL) in the middle of a run while documents
// go up or come down; its next run ends with nothing lost and nothing twice,
// on Drive and in both stores.
struct KillCase {
    const char* name;
    enum Run { Upload, Download, Merge, MergeStartedHere, MergeMatchedByTitle } run;
    // the killed run sends the notes, brings them down, merges a folder whose
    // sync it switched on, merges one whose sync this device switched on, or
    // merges a new Drive folder with its own folder of the same title
    const char* method;
    const char* path;  // the requests counted before the kill
    int after;         // kill once this many were asked
    enum Hold { None, Before, After } hold;   // the last of them: no answer, before or after Drive carried it out
};

class TwoDevicesMergeTest : public TwoDevicesTest {
protected:
    // Both devices hold "Off" with its sync off; the other device holds n
    // notes in it that never reached Drive (their documents went when they
    // moved in). Then this device switches "Off" on: the other device's next
    // run meets the switch on Drive and merges the folder whole.
    void switchedOnHereWithNotesThere(int n)
    {
        peer({QStringLiteral("init"), QStringLiteral("add-folder"), QStringLiteral("Box"), QStringLiteral("add-folder"),
              QStringLiteral("Off"), QStringLiteral("bulk"), QStringLiteral("Box"), QString::number(n),
              QStringLiteral("sync")});
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_EQ(peerSync({QStringLiteral("folder-sync"), QStringLiteral("Off"), QStringLiteral("0")}),
                  SyncResult::Done);
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_EQ(peerSync({QStringLiteral("move-all"), QStringLiteral("Box"), QStringLiteral("Off")}),
                  SyncResult::Done);
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_EQ(documents(QStringLiteral("Bulk 0")), 0);
        ASSERT_TRUE(PeerNotes::contents().contains(QStringLiteral("[folder] Off (sync off)")));
        nextMinute();
        ASSERT_TRUE(PeerNotes::setFolderSync(QStringLiteral("Off"), true));
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_EQ(driveFolders(QStringLiteral("Off")), 1);
    }
    // The other device holds "Off" with its sync off and n notes in it that
    // never reached Drive (their documents went when they moved in). This
    // device, which never saw that folder, makes a folder "Off" of its own:
    // the other device's next run meets it as a new Drive folder, links it
    // to its own "Off" by the title, and merges the folder whole.
    void sameTitleHereWithNotesThere(int n)
    {
        const QString count = QString::number(n);
        peer({QStringLiteral("init"), QStringLiteral("add-folder"), QStringLiteral("Box"), QStringLiteral("add-folder"),
              QStringLiteral("Off"), QStringLiteral("bulk"), QStringLiteral("Box"), count, QStringLiteral("sync")});
        nextMinute();
        peer({QStringLiteral("folder-sync"), QStringLiteral("Off"), QStringLiteral("0"), QStringLiteral("sync")});
        nextMinute();
        peer({QStringLiteral("move-all"), QStringLiteral("Box"), QStringLiteral("Off"), QStringLiteral("sync")});
        ASSERT_EQ(documents(QStringLiteral("Bulk 0")), 0);
        ASSERT_EQ(driveFolders(QStringLiteral("Off")), 0);
        nextMinute();
        ASSERT_TRUE(PeerNotes::addFolder(QStringLiteral("Off")));
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_EQ(driveFolders(QStringLiteral("Off")), 1);
    }
    // Files uploaded to Drive (the settings file among them).
    int uploaded() const
    {
        int n = 0;
        for (const FakeDriveFile& f : fake->files())
            n += f.mimeType != kDriveFolderMimeType ? 1 : 0;
        return n;
    }
    // After the next runs on both devices: every note of "Off" once in both
    // stores, and each of their documents once on Drive.
    void bothHoldEveryNoteOnce(const QString& folder, int n, int folders)
    {
        ASSERT_EQ(peerSync(), SyncResult::Done);
        ASSERT_EQ(here(), SyncResult::Done);
        ASSERT_EQ(peerSync(), SyncResult::Done);
        const QStringList mine = PeerNotes::contents();
        EXPECT_EQ(asText(peerContents()), asText(mine));
        for (int k = 0; k < n; ++k) {
            const QString title = QStringLiteral("Bulk %1").arg(k);
            EXPECT_TRUE(mine.contains(QStringLiteral("%1/%2: %2|body %3").arg(folder, title).arg(k))) << k;
            EXPECT_EQ(documents(title), 1) << title.toStdString();
        }
        EXPECT_EQ(mine.size(), n + folders) << asText(mine);
        EXPECT_EQ(driveFolders(QStringLiteral("Box")), 1);
        if (folders > 1) {
            EXPECT_EQ(driveFolders(folder), 1);
        }
    }
};

class TwoDevicesKillTest : public TwoDevicesMergeTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(TwoDevicesKillTest, TheNextRunLosesNothingAndDuplicatesNothing)
{
    const KillCase c = GetParam();
    constexpr int kNotes = 24;
    QStringList setup{QStringLiteral("init"), QStringLiteral("add-folder"), QStringLiteral("Box")};
    QString folder = QStringLiteral("Box");
    if (c.run == KillCase::Upload) {
        setup += QStringList{QStringLiteral("bulk"), QStringLiteral("Box"), QString::number(kNotes)};
    } else if (c.run == KillCase::Merge) {
        // The notes go up in "Box", then move into "Off" whose sync is off:
        // their documents go, their rows stay without Drive ids. Switching
        // "Off" on makes the killed run merge it whole, sending them again.
        folder = QStringLiteral("Off");
        const QString n = QString::number(kNotes);
        peer(setup + QStringList{QStringLiteral("add-folder"), folder, QStringLiteral("bulk"), QStringLiteral("Box"), n,
                                 QStringLiteral("sync")});
        nextMinute();
        peer({QStringLiteral("folder-sync"), folder, QStringLiteral("0"), QStringLiteral("sync")});
        nextMinute();
        peer({QStringLiteral("move-all"), QStringLiteral("Box"), folder, QStringLiteral("sync")});
        nextMinute();
        ASSERT_EQ(documents(QStringLiteral("Bulk 0")), 0);
        setup = QStringList{QStringLiteral("folder-sync"), folder, QStringLiteral("1")};
    } else if (c.run == KillCase::MergeStartedHere) {
        folder = QStringLiteral("Off");
        ASSERT_NO_FATAL_FAILURE(switchedOnHereWithNotesThere(kNotes));
        setup.clear();
    } else if (c.run == KillCase::MergeMatchedByTitle) {
        folder = QStringLiteral("Off");
        ASSERT_NO_FATAL_FAILURE(sameTitleHereWithNotesThere(kNotes));
        setup.clear();
    } else {
        ASSERT_TRUE(PeerNotes::addFolder(QStringLiteral("Box")));
        for (int k = 0; k < kNotes; ++k) {
            const QString title = QStringLiteral("Bulk %1").arg(k);
            ASSERT_TRUE(PeerNotes::addNote(QStringLiteral("Box"), title, title + QStringLiteral("\nbody %1").arg(k)));
        }
        ASSERT_EQ(here(), SyncResult::Done);
        setup = QStringList{QStringLiteral("init")};
    }
    if (!setup.isEmpty())
        peer(setup);
    const int before = requestsTo(QString::fromLatin1(c.method), QString::fromLatin1(c.path));
    if (c.hold != KillCase::None) {
        // The fault counts the requests from now on.
        FakeDriveFault hold{QString::fromLatin1(c.method), QString::fromLatin1(c.path), c.after, 1, 0, {}, false};
        hold.hang = true;
        hold.carriedOut = c.hold == KillCase::After;
        fake->addFault(hold);
    }
    // The merge's set-up left documents of its own (in the trash).
    const bool merge = c.run == KillCase::Merge || c.run == KillCase::MergeStartedHere
        || c.run == KillCase::MergeMatchedByTitle;
    const int filesBefore = merge ? uploaded() : 0;

    nextMinute();
    QProcess child;
    child.start(twodevices::drivePeerProgram(), QStringList{peerHome.path(), fake->baseUrl(), tokens.refresh, tokens.access,
                                                        QString::number(Clock::now(), 'f', 3), QStringLiteral("sync")});
    ASSERT_TRUE(child.waitForStarted());
    bool exited = false;
    QElapsedTimer waited;
    waited.start();
    auto due = [&] {
        if (requestsTo(QString::fromLatin1(c.method), QString::fromLatin1(c.path)) - before < c.after)
            return false;
        return c.hold != KillCase::After || uploaded() - filesBefore >= c.after;
    };
    while (!due() && !exited && waited.elapsed() < 120000)
        exited = child.waitForFinished(1);
    ASSERT_FALSE(exited) << "the run ended before the kill";
    child.kill();
    ASSERT_TRUE(child.waitForFinished());

    // The next runs on the other device and here end in step.
    bothHoldEveryNoteOnce(folder, kNotes, merge ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Kills, TwoDevicesKillTest,
                         ::testing::Values(KillCase{"whileSending", KillCase::Upload, "POST", "/upload/", 8,
                                                    KillCase::Before},
                                           // Drive stored the document; the store never heard of it.
                                           KillCase{"afterDriveStoredADocument", KillCase::Upload, "POST", "/upload/", 8,
                                                    KillCase::After},
                                           KillCase{"whileBringingDown", KillCase::Download, "GET", "/export/", 8,
                                                    KillCase::None},
                                           KillCase{"whileBringingDownAnswerOut", KillCase::Download, "GET", "/export/",
                                                    5, KillCase::Before},
                                           // The same during a whole-folder merge.
                                           KillCase{"whileMergingAFolder", KillCase::Merge, "POST", "/upload/", 8,
                                                    KillCase::Before},
                                           KillCase{"afterDriveStoredADocumentOfAMerge", KillCase::Merge, "POST",
                                                    "/upload/", 8, KillCase::After},
                                           // The same when the merge began because this device
                                           // switched the folder's sync on.
                                           KillCase{"whileMergingAFolderSwitchedOnHere", KillCase::MergeStartedHere,
                                                    "POST", "/upload/", 8, KillCase::Before},
                                           KillCase{"afterDriveStoredADocumentOfAMergeSwitchedOnHere",
                                                    KillCase::MergeStartedHere, "POST", "/upload/", 8,
                                                    KillCase::After},
                                           // The same when the merge began because a new Drive
                                           // folder matched a folder there by its title. The
                                           // killed run saved no change id, so the next one meets
                                           // that Drive folder again, now linked to a folder whose
                                           // sync is off there: a switch-on from Drive, merged
                                           // whole under its merge mark.
                                           KillCase{"whileMergingAFolderMatchedByTitle",
                                                    KillCase::MergeMatchedByTitle, "POST", "/upload/", 8,
                                                    KillCase::Before},
                                           KillCase{"afterDriveStoredADocumentOfAMergeMatchedByTitle",
                                                    KillCase::MergeMatchedByTitle, "POST", "/upload/", 8,
                                                    KillCase::After}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same merge fails midway (Drive refuses an upload) instead: the next run
// merges the folder again, and nothing is lost or sent twice.
TEST_F(TwoDevicesMergeTest, AMergeSwitchedOnHereThatFailedThereRunsAgain)
{
    constexpr int kNotes = 12;
    ASSERT_NO_FATAL_FAILURE(switchedOnHereWithNotesThere(kNotes));
    const int before = requestsTo(QStringLiteral("POST"), QStringLiteral("/upload/"));
    // The fault counts the requests from now on: the fifth upload is refused
    // on each of its tries.
    fake->addFault({QStringLiteral("POST"), QStringLiteral("/upload/"), 5, 4, 503, {}, false, false});
    peerSync();   // failed or done: the merge did not end
    ASSERT_GE(requestsTo(QStringLiteral("POST"), QStringLiteral("/upload/")) - before, 5);
    int sent = 0;
    for (int k = 0; k < kNotes; ++k)
        sent += documents(QStringLiteral("Bulk %1").arg(k));
    ASSERT_LT(sent, kNotes) << "the refused upload did not cut the merge short";
    bothHoldEveryNoteOnce(QStringLiteral("Off"), kNotes, 2);
}

// A mirror folder (a calendar's, negative type) and its note stay on this
// device: no Drive folder, no document, nothing on the other device.
TEST_F(TwoDevicesTest, MirrorFoldersAreNeverSent)
{
    ASSERT_NO_FATAL_FAILURE(bothInStep());
    nextMinute();
    ASSERT_TRUE(PeerNotes::addFolder(QStringLiteral("Holidays"), -1));
    ASSERT_TRUE(PeerNotes::addNote(QStringLiteral("Holidays"), QStringLiteral("Trip"), QStringLiteral("Trip\naway")));
    ASSERT_EQ(here(), SyncResult::Done);
    EXPECT_EQ(driveFolders(QStringLiteral("Holidays")), 0);
    EXPECT_EQ(documents(QStringLiteral("Trip")), 0);
    ASSERT_EQ(peerSync(), SyncResult::Done);
    const QStringList theirs = peerContents();
    EXPECT_FALSE(theirs.contains(QStringLiteral("[folder] Holidays")));
    EXPECT_FALSE(theirs.contains(QStringLiteral("Holidays/Trip: Trip|away")));
    // And it stays so on the next run.
    ASSERT_EQ(here(), SyncResult::Done);
    EXPECT_EQ(documents(QStringLiteral("Trip")), 0);
}

// The root folder, known by its id, is missing from the listing of a full run
// (a listing that lags behind): it is checked by id and kept, not made again,
// and nothing is sent twice.
TEST_F(TwoDevicesTest, ARootMissingFromTheListingIsNotMadeAgain)
{
    ASSERT_NO_FATAL_FAILURE(bothInStep());
    fake->hideFromListings(rootId);
    // A full run here: the stored change id is forgotten.
    sql(QStringLiteral("UPDATE syncuserinfo SET lastupdatecount = 0 WHERE useridx = 1 AND syncsite = 1"));
    const int before = int(fake->files().size());
    ASSERT_EQ(here(), SyncResult::Done);
    EXPECT_EQ(folderRow(0, a1).servfolderid(), rootId);
    EXPECT_EQ(driveFolders(kDriveRootFolderTitle), 1);
    EXPECT_EQ(int(fake->files().size()), before);
    for (const char* title : {"Plan", "Keep", "Loose"})
        EXPECT_EQ(documents(QString::fromLatin1(title)), 1) << title;
    ASSERT_EQ(peerSync(), SyncResult::Done);
    EXPECT_EQ(asText(peerContents()), asText(PeerNotes::contents()));
}

// This device's first run met a Drive without a single change, so its
// account stood at change 0 afterwards, as one that never ran. A note the
// other device then trashes must still leave this store (a full listing
// leaves trashed documents out), and stay gone.
TEST_F(TwoDevicesTest, ATrashThereReachesADeviceWhoseFirstRunMetNoChange)
{
    ASSERT_NO_FATAL_FAILURE(bothInStep());
    // Where a first run that met Drive at change 0 leaves the account.
    sql(QStringLiteral("UPDATE syncuserinfo SET lastupdatecount = 0 WHERE syncsite = 1"));
    ASSERT_EQ(storedAccount().lastupdatecount(), 0);
    ASSERT_EQ(peerSync({QStringLiteral("delete-note"), QStringLiteral("Keep")}), SyncResult::Done);
    ASSERT_EQ(documents(QStringLiteral("Keep")), 0);
    ASSERT_EQ(here(), SyncResult::Done);
    EXPECT_FALSE(PeerNotes::contents().contains(QStringLiteral("Home/Keep: Keep|safe")));
    EXPECT_GT(storedAccount().lastupdatecount(), 0);
    ASSERT_EQ(here(), SyncResult::Done);
    ASSERT_EQ(peerSync(), SyncResult::Done);
    EXPECT_EQ(asText(peerContents()), asText(PeerNotes::contents()));
    EXPECT_FALSE(PeerNotes::contents().contains(QStringLiteral("Home/Keep: Keep|safe")));
}

// A note edited here goes up once a run, though the run also reads its
// document back from the changes its own last upload made.
TEST_F(TwoDevicesTest, AnEditedNoteGoesUpOnceARun)
{
    ASSERT_NO_FATAL_FAILURE(bothInStep());
    QString plan;
    for (const FakeDriveFile& f : fake->files())
        if (f.title == QLatin1String("Plan") && !f.trashed)
            plan = f.id;
    ASSERT_FALSE(plan.isEmpty());
    for (int round = 1; round <= 3; ++round) {
        nextMinute();
        const QString body = QStringLiteral("Plan\nround %1").arg(round);
        ASSERT_TRUE(PeerNotes::editNote(QStringLiteral("Plan"), body));
        fake->clearRequests();
        ASSERT_EQ(here(), SyncResult::Done);
        int uploads = 0;
        for (const FakeDriveRequest& r : fake->requests())
            uploads += r.path.startsWith(QLatin1String("/upload/")) && r.path.endsWith(plan) ? 1 : 0;
        EXPECT_EQ(uploads, 1) << round;
        EXPECT_EQ(documents(QStringLiteral("Plan")), 1) << round;
    }
    ASSERT_EQ(peerSync(), SyncResult::Done);
    EXPECT_EQ(asText(peerContents()), asText(PeerNotes::contents()));
    EXPECT_TRUE(PeerNotes::contents().contains(QStringLiteral("Work/Plan: Plan|round 3")));
}
