// What a restore's end says for each report, and which backup passwords are
// taken: tables of cases, no widgets.

#include "backup/screens/BackupPasswordSetting.h"
#include "backup/screens/RestoreMessages.h"
#include "platform/core/Strings.h"

#include <gtest/gtest.h>

namespace {

QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

// Two facts in the record choose the words: whether a file name is kept, and how many notes came
// in, with wordings of their own for none, one and more. With no name and 623 notes the text is
// bk_restore_stopped_count, the same one a report with Failure::Stopped gives.
TEST(RestoreMessagesTest, ARestoreStoppedByClosingSaysWhatCameInAndWhereTheFileIs)
{
    struct Case {
        const char* label;
        StoppedRestore record;
        QString expected;
    };
    // arg() fills the lowest-numbered marker still left, so chained calls put the name in first
    // and the count after it; swapping them would swap the two in the sentence.
    const QList<Case> cases = {
        {"before any note", {QStringLiteral("notes.qlb"), 0}, text("bk_restore_closed").arg("notes.qlb")},
        {"after one note", {QStringLiteral("notes.qlb"), 1}, text("bk_restore_closed_one").arg("notes.qlb")},
        {"part-way", {QStringLiteral("Quilo Backup 2026-5-1 10-00-00.qlb"), 1505},
         text("bk_restore_closed_count").arg("Quilo Backup 2026-5-1 10-00-00.qlb").arg(1505)},
        {"no copy kept", {QString(), 623}, text("bk_restore_stopped_count").arg(623)},
    };
    for (const Case& c : cases) {
        const QString told = RestoreMessages::stoppedByClosing(c.record);
        EXPECT_EQ(told, c.expected) << c.label;
        // A percent sign left over means a marker was not filled. The check works because none of
        // the file names in the table holds one.
        EXPECT_FALSE(told.contains(QLatin1Char('%'))) << c.label;
    }
}

// Each row builds one report and names the exact text it must give. Restored rows are told apart
// by notes merged, skipped pictures and cut tags; rows not restored by the failure, and for
// StoreWriteFailed and Stopped also by the number merged before the end. Not restored with
// Failure::None falls back on 34_12.
TEST(RestoreMessagesTest, EachOutcomeHasItsOwnWords)
{
    using Failure = BackupReport::Failure;
    struct Case {
        const char* label;
        bool restored;
        Failure failure;
        int merged;
        int duplicates;
        QStringList skipped;
        QString expected;
        QStringList tagsCut = {};   // the notes that kept only their first tags
    };
    // Skipped pictures are counted by distinct name: img_1.jpg twice gives the wording for one,
    // three different names give the plural with 3. The tags sentence is added behind the main
    // text and names the first note in the list, so Trip, Home, Work gives 3 notes with Trip among
    // them. The title 50% %2 must come out as typed, not have its %2 taken for a marker. For a
    // refused store 0, 1 and 3060 merged notes give three wordings, and the 2 duplicates are not
    // added to the 3060.
    const QList<Case> cases = {
        {"all in", true, Failure::None, 3, 0, {}, text("34_11")},
        {"duplicates too", true, Failure::None, 3, 2, {}, text("34_11")},
        {"nothing new", true, Failure::None, 0, 4, {}, text("bk_restored_nothing_new")},
        {"no notes at all", true, Failure::None, 0, 0, {}, text("bk_restored_no_notes")},
        {"one picture left out", true, Failure::None, 2, 0, {"img_1.jpg"}, text("bk_restored_picture_skipped")},
        {"the same picture named twice", true, Failure::None, 2, 0, {"img_1.jpg", "img_1.jpg"},
         text("bk_restored_picture_skipped")},
        {"pictures left out", true, Failure::None, 2, 0, {"img_1.jpg", "draw_2.jpg", "map_3.jpg"},
         text("bk_restored_pictures_skipped").arg(3)},
        {"a note kept its first tags", true, Failure::None, 2, 0, {},
         text("34_11") + QStringLiteral(" The note \u201cTrip\u201d had more than 100 tags; it kept its first 100."),
         {"Trip"}},
        {"notes kept their first tags", true, Failure::None, 5, 0, {},
         text("34_11")
             + QStringLiteral(" 3 notes had more than 100 tags, \u201cTrip\u201d among them; each kept its first 100."),
         {"Trip", "Home", "Work"}},
        {"a picture left out and a note kept its first tags", true, Failure::None, 2, 0, {"img_1.jpg"},
         text("bk_restored_picture_skipped")
             + QStringLiteral(" The note \u201c50% %2\u201d had more than 100 tags; it kept its first 100."),
         {"50% %2"}},
        {"another password", false, Failure::WrongPassword, 0, 0, {}, text("bk_restore_wrong_password")},
        {"damaged", false, Failure::ArchiveDamaged, 0, 0, {}, text("39_42")},
        {"not a zip", false, Failure::ArchiveUnreadable, 0, 0, {}, text("39_42")},
        {"no index", false, Failure::IndexMissing, 0, 0, {}, text("39_43")},
        {"index refused", false, Failure::IndexRefused, 0, 0, {}, text("39_43")},
        {"index beyond limits", false, Failure::IndexBeyondLimits, 0, 0, {}, text("bk_restore_index_beyond_limits")},
        {"too many notes", false, Failure::IndexTooManyNotes, 0, 0, {}, text("bk_restore_too_many_notes")},
        {"too many folders", false, Failure::IndexTooManyFolders, 0, 0, {}, text("bk_restore_too_many_folders")},
        {"too many tags", false, Failure::IndexTooManyTags, 0, 0, {}, text("bk_restore_too_many_tags")},
        {"index too large in all", false, Failure::IndexTooLarge, 0, 0, {}, text("bk_restore_index_too_large")},
        {"newer app", false, Failure::NewerVersion, 0, 0, {}, text("bk_restore_newer")},
        {"store refused", false, Failure::StoreWriteFailed, 0, 0, {}, text("bk_restore_not_stored")},
        {"store refused after one note", false, Failure::StoreWriteFailed, 1, 0, {}, text("bk_restore_not_stored_one")},
        {"store refused part-way", false, Failure::StoreWriteFailed, 3060, 2, {},
         text("bk_restore_not_stored_count").arg(3060)},
        {"stopped before any note", false, Failure::Stopped, 0, 0, {}, text("bk_restore_stopped")},
        {"stopped after one note", false, Failure::Stopped, 1, 0, {}, text("bk_restore_stopped_one")},
        {"stopped part-way", false, Failure::Stopped, 1779, 3, {},
         text("bk_restore_stopped_count").arg(1779)},
        {"failed, no report", false, Failure::None, 0, 0, {}, text("34_12")},
    };
    for (const Case& c : cases) {
        BackupReport r;
        r.failure = c.failure;
        r.notesMerged = c.merged;
        r.duplicatesSkipped = c.duplicates;
        r.skippedNames = c.skipped;
        r.tagsCutNotes = c.tagsCut;
        EXPECT_EQ(RestoreMessages::text(c.restored, r), c.expected) << c.label;
        // Guards the table itself. If a lookup gave back nothing, or the bk_ key instead of words,
        // the product and the table could agree on it and the line above would still pass.
        EXPECT_FALSE(c.expected.isEmpty() || c.expected.startsWith(QLatin1String("bk_"))) << c.label;
    }
    // A backup that was not made: a full disk is named as such.
    BackupReport full;
    full.failure = Failure::NoSpace;
    EXPECT_EQ(RestoreMessages::backupFailed(full), text("bk_backup_disk_full"));
    // These three share one general text; which step failed is not told.
    for (Failure other : {Failure::ArchiveNotCreated, Failure::EntryNotWritten, Failure::NotMoved}) {
        BackupReport r;
        r.failure = other;
        EXPECT_EQ(RestoreMessages::backupFailed(r), text("bk_backup_failed"));
    }
    // The password message is not the damaged one.
    EXPECT_NE(text("bk_restore_wrong_password"), text("39_42"));
    // A list too large in all blames no value for being long.
    EXPECT_NE(text("bk_restore_index_too_large"), text("bk_restore_index_beyond_limits"));
}

TEST(BackupPasswordSettingTest, WhichPasswordsAreTaken)
{
    using Check = BackupPasswordSetting::Check;
    // NotAscii covers more than its name says: a space and a tab are ASCII and still get it. The
    // two long rows mark the limit, with exactly kMaxLength characters taken and one more refused
    // as too long. An empty text is no error but stands for the standard password.
    const struct {
        QString typed;
        Check expected;
    } cases[] = {
        {QString(), Check::Standard},
        {QStringLiteral("abc"), Check::Own},
        {QStringLiteral("Our-Own_2026!"), Check::Own},
        {QStringLiteral("with space"), Check::NotAscii},
        {QStringLiteral("umlaut\u00e4"), Check::NotAscii},
        {QStringLiteral("tab\there"), Check::NotAscii},
        {QString(BackupPasswordSetting::kMaxLength, QLatin1Char('a')), Check::Own},
        {QString(BackupPasswordSetting::kMaxLength + 1, QLatin1Char('a')), Check::TooLong},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BackupPasswordSetting::check(c.typed), c.expected) << c.typed.toStdString();
        // An empty refusal means the password is taken, so it must be empty for Standard and Own
        // and filled for the others.
        const bool taken = c.expected == Check::Standard || c.expected == Check::Own;
        EXPECT_EQ(BackupPasswordSetting::refusal(c.expected).isEmpty(), taken) << c.typed.toStdString();
    }
    // Typed again, masked: only the same text twice is taken, as above.
    const struct {
        // Both texts are compared as well as judged: an empty first and a filled second is a
        // Mismatch, not the standard password, while two equal texts still go through the rules
        // above, so "with space" typed twice is NotAscii.
        QString typed, again;
        Check expected;
    } twice[] = {
        {QStringLiteral("abc"), QStringLiteral("abc"), Check::Own},
        {QString(), QString(), Check::Standard},
        {QStringLiteral("abc"), QStringLiteral("abd"), Check::Mismatch},
        {QStringLiteral("abc"), QString(), Check::Mismatch},
        {QString(), QStringLiteral("abc"), Check::Mismatch},
        {QStringLiteral("with space"), QStringLiteral("with space"), Check::NotAscii},
    };
    for (const auto& c : twice) {
        EXPECT_EQ(BackupPasswordSetting::check(c.typed, c.again), c.expected) << c.typed.toStdString();
    }
    EXPECT_EQ(BackupPasswordSetting::refusal(Check::Mismatch), text("bk_password_mismatch"));
    // The row says what the standard password means.
    EXPECT_EQ(BackupPasswordSetting::look(false).detail, text("bk_password_standard"));
    // The argument says whether an own password is set; it changes the detail and leaves the title
    // alone.
    EXPECT_EQ(BackupPasswordSetting::look(true).detail, text("bk_password_own"));
    EXPECT_EQ(BackupPasswordSetting::look(false).title, BackupPasswordSetting::look(true).title);
}

} // namespace
