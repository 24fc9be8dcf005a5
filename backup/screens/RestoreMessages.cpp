#include "backup/screens/RestoreMessages.h"

#include "platform/core/Strings.h"
#include "store/TagText.h"

#include <QSet>

namespace RestoreMessages {

namespace {
QString t(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

// The sentence naming the notes that kept only their first tags; empty for none.
QString tagsCut(const BackupReport& report)
{
    const QStringList& notes = report.tagsCutNotes;
    const QString most = QString::number(TagText::kMaxTagsPerNote);
    if (notes.isEmpty())
        return {};
    if (notes.size() == 1)
        return t("bk_restored_tags_cut_one").arg(notes.first(), most);
    return t("bk_restored_tags_cut_many").arg(QString::number(notes.size()), most, notes.first());
}

QString restoredWhole(const BackupReport& report)
{
    // A name can be counted twice (refused when read and again when moved in).
    const qsizetype skipped = QSet<QString>(report.skippedNames.begin(), report.skippedNames.end()).size();
    if (skipped == 1)
        return t("bk_restored_picture_skipped");
    if (skipped > 1)
        return t("bk_restored_pictures_skipped").arg(skipped);
    return t("34_11");
}
} // namespace

QString text(bool restored, const BackupReport& report)
{
    using Failure = BackupReport::Failure;
    if (restored) {
        if (report.notesMerged == 0)
            return report.duplicatesSkipped > 0 ? t("bk_restored_nothing_new") : t("bk_restored_no_notes");
        const QString cut = tagsCut(report);
        return cut.isEmpty() ? restoredWhole(report) : restoredWhole(report) + QLatin1Char(' ') + cut;
    }
    switch (report.failure) {
    case Failure::WrongPassword: return t("bk_restore_wrong_password");
    case Failure::ArchiveUnreadable:
    case Failure::ArchiveDamaged: return t("39_42");
    case Failure::IndexMissing:
    case Failure::IndexNotText:
    case Failure::IndexRefused:
    case Failure::IndexMalformed: return t("39_43");
    case Failure::IndexBeyondLimits: return t("bk_restore_index_beyond_limits");
    case Failure::IndexTooLarge: return t("bk_restore_index_too_large");
    case Failure::IndexTooManyNotes: return t("bk_restore_too_many_notes");
    case Failure::IndexTooManyFolders: return t("bk_restore_too_many_folders");
    case Failure::IndexTooManyTags: return t("bk_restore_too_many_tags");
    case Failure::NewerVersion: return t("bk_restore_newer");
    case Failure::StoreWriteFailed:
        // The notes merged before the refusal stay, as after a stop.
        if (report.notesMerged == 1)
            return t("bk_restore_not_stored_one");
        return report.notesMerged > 1 ? t("bk_restore_not_stored_count").arg(report.notesMerged)
                                      : t("bk_restore_not_stored");
    case Failure::Stopped:
        // What came in stays; the same file again adds the rest, as duplicates are skipped.
        if (report.notesMerged == 1)
            return t("bk_restore_stopped_one");
        return report.notesMerged > 1 ? t("bk_restore_stopped_count").arg(report.notesMerged) : t("bk_restore_stopped");
    case Failure::TooLarge: return t("bk_restore_too_large");
    case Failure::NoSpace: return t("bk_restore_no_space");
    default: return t("34_12");
    }
}

QString stoppedByClosing(const StoppedRestore& record)
{
    // No copy kept (an upload that could not be kept): the words of a stop.
    if (record.fileName.isEmpty()) {
        BackupReport stopped;
        stopped.failure = BackupReport::Failure::Stopped;
        stopped.notesMerged = record.notesMerged;
        return text(false, stopped);
    }
    if (record.notesMerged == 1)
        return t("bk_restore_closed_one").arg(record.fileName);
    if (record.notesMerged > 1)
        return t("bk_restore_closed_count").arg(record.fileName).arg(record.notesMerged);
    return t("bk_restore_closed").arg(record.fileName);
}

QString backupFailed(const BackupReport& report)
{
    return report.failure == BackupReport::Failure::NoSpace ? t("bk_backup_disk_full") : t("bk_backup_failed");
}

} // namespace RestoreMessages
