#pragma once
// What a backup or restore met, for the screen's message and the log. Texts
// are short English for the log; screens choose their own strings by
// `failure`.

#include <QString>
#include <QStringList>

struct BackupReport {
    enum class Failure {
        None,
        Stopped,
        ArchiveNotCreated,   // the archive could not be created or written
        EntryNotWritten,     // a note text, the index or a picture could not go in
        NotMoved,            // the finished archive could not go into Documents
        BadFileName,         // the archive name given is not a plain file name
        ArchiveUnreadable,   // missing, truncated or not a zip
        WrongPassword,       // no password we know opens it
        ArchiveDamaged,      // an entry failed its check (CRC, size)
        IndexMissing,
        IndexNotText,        // not UTF-8, or above the size bound
        IndexRefused,        // a DTD or entity declaration
        IndexMalformed,
        IndexBeyondLimits,   // a value, tag or nesting far beyond what the app writes
        IndexTooLarge,       // its folders and notes would take too much memory in all
        IndexTooManyNotes,   // more notes than one restore takes (RestoreXMLParser::kMaxNotes)
        IndexTooManyFolders, // more folders than one restore takes (RestoreXMLParser::kMaxFolders)
        IndexTooManyTags,    // more different tags than one restore takes (RestoreXMLParser::kMaxTags)
        NewerVersion,        // "packversion" above 1
        StoreWriteFailed,
        TooLarge,            // the archive would unpack to more than its size allows
        NoSpace,             // no room on the disk: for the archive being written, or for a restore's texts and pictures
    };

    Failure failure = Failure::None;
    QString detail;                // the entry, file or statement concerned
    QString archiveName;           // the archive written or read
    int notesWritten = 0;
    int notesMerged = 0;
    int duplicatesSkipped = 0;
    int foldersCreated = 0;
    int lastMergedNoteIdx = -1;    // the idx the last merged note got
    QStringList skippedNames;      // hostile or unusable entry and file names, and oversized entries
    // The notes brought in with only their first TagText::kMaxTagsPerNote
    // tags, by the names they show (their titles).
    QStringList tagsCutNotes;

    bool failed() const { return failure != Failure::None; }
};
