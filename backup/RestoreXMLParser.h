#pragma once
// Reads a full backup's "noteinfo.xml" into folder and note lists. Element
// names are compared without regard to case. Children of a folder item set
// the folder's number fields by name ("title" is decoded, "sync" kept for
// folders the restore creates, "desc" ignored); children of a note item go
// through NoteIndexXml::applyNoteChild. Elements that name no field, and
// empty number elements, are ignored.
//
// The text is read in pieces as it is unpacked (feed), through the ampersand
// pass and the gate of IndexTextGate, so no copy of the whole text is ever
// held: what stays in memory is what was read. Every value is bounded: a
// title is cut at NoteIndexXml::kMaxTitleLength, any other value longer than
// NoteIndexXml::kMaxValueLength refuses the index, as does markup nested
// deeper than the format's few levels or an index whose folders and notes
// would take more than kMaxReadBytes in all. A DTD, an entity declaration or
// an entity reference makes the text unreadable. An index of more than
// kMaxNotes note items, kMaxFolders folder items or kMaxTags different tag
// names is refused: a reading that only counts them (Keeps::CountOnly) tells
// so before any is held, and one that keeps them only while they are compact
// (Keeps::ItemsWhileCompact) reads an ordinary index once.

#include "backup/NoteIndexXml.h"
#include "model/Data_Folder.h"
#include "model/Data_Note.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

struct RestoreIndex {
    QList<Data_Folder> folders;   // in file order
    QList<Data_Note> notes;       // in file order; idx and folderidx as in the source store
    // Attachment texts by the source note idx; the first non-empty text of
    // each kind per idx counts.
    QHash<int, NoteIndexXml::NoteFiles> files;
    // The source note idxs of the notes that named more different tags than
    // a note takes (NoteIndexXml::kMaxTagsPerNote): they keep their first ones.
    QSet<int> tagsCut;
    // 1 once a "packversion" above 1 was read: everything after it is ignored.
    int errorCode = 0;
};

class RestoreXMLParser {
public:
    enum class Problem {
        None,
        Malformed,     // not well-formed, or an entity reference
        Declaration,   // a DTD or an entity declaration
        BeyondLimits,  // a value, tag or nesting beyond its bound
        TooMuchInAll,  // the folders and notes would take more than kMaxReadBytes
        TooManyNotes,  // more than kMaxNotes note items
        TooManyFolders,  // more than kMaxFolders folder items
        TooManyTags,   // more than kMaxTags different tag names
    };
    // What a reading keeps: the folders and notes; only the counts of the
    // items and tag names (nothing else is read into memory); or the items
    // while they take no more memory than the text they came from, and only
    // the counts from the first item past that on (dropped() then tells that
    // the items must be read again). A real item is several times the size
    // of what it takes; items that are far smaller are made to fill memory.
    enum class Keeps { Items, CountOnly, ItemsWhileCompact };

    // What the folders and notes read may take in memory, as counted by
    // their fields: about 2.5 times what a home of 100,000 notes needs.
    static constexpr qint64 kMaxReadBytes = 128LL * 1024 * 1024;
    // Elements nested deeper than this refuse the index (the format has 4).
    static constexpr int kMaxDepth = 8;
    // The most notes one restore takes: 2.5 times a home of 100,000 notes,
    // as kMaxReadBytes.
    static constexpr qsizetype kMaxNotes = 250000;
    // The most folder items one restore takes. Each can make a folder, and
    // every start of the home then lays out every folder: with 5,000 it
    // starts as usual, with 50,000 it is unusable for over a minute. Real
    // homes hold tens of folders.
    static constexpr qsizetype kMaxFolders = 5000;
    // The most different tag names (compared as the store does: ASCII
    // letters without regard to case) the notes of one restore carry, so
    // the most tags it can make. Each new tag is a row and its counts; real
    // homes hold hundreds to a few thousand tags.
    static constexpr qsizetype kMaxTags = 20000;

    explicit RestoreXMLParser(NoteIndexXml::TagInfoFromNames tagInfoFromNames, Keeps keeps = Keeps::Items);
    ~RestoreXMLParser();
    RestoreXMLParser(const RestoreXMLParser&) = delete;
    RestoreXMLParser& operator=(const RestoreXMLParser&) = delete;

    // The next piece of the text (any split; a byte-order mark at the very
    // start is dropped). False once the text is refused (problem() says why);
    // later pieces are then ignored.
    bool feed(QStringView piece);
    // The end of the text: *out gets the index, or false with problem() and
    // *out empty.
    bool finish(RestoreIndex* out);
    Problem problem() const;
    // The note and folder items read so far, and the different tag names
    // of the notes ended so far.
    qsizetype noteCount() const;
    qsizetype folderCount() const;
    qsizetype tagCount() const;
    // Keeps::ItemsWhileCompact: the items were dropped and only counted on.
    bool dropped() const;

    // The whole text at once, on a reading of its own. False when it is
    // refused; *out then holds nothing.
    bool parse(const QString& xml, RestoreIndex* out) const;

private:
    struct Reading;
    bool pass(QStringView piece, bool final);
    NoteIndexXml::TagInfoFromNames tagInfoFromNames_;
    Keeps keeps_;
    std::unique_ptr<Reading> reading_;
};
