#pragma once
// The text family of the toolkit object (see toolkit/Function.h): clean-up of
// titles and names, the note service's markup in both directions, the
// note-info footer, the DOCX writer and ODT reader with their picture markers,
// the EXIF image description of pictures and the stored-picture sizes.
//
// Text offsets are UTF-16 code units (QString indexes). A null QString stands
// for "no text" where the distinction matters. Every operation keeps no state
// and may run on any thread, except makeDocxByNote (one at a time; it uses
// fixed working files) and the services set up once at start.

#include "model/Data_Note.h"
#include "toolkit/text/NoteInfoServices.h"
#include "toolkit/text/ZipArchive.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Glyphs and marks shared by the text conversions.
namespace NoteGlyph {
inline constexpr char16_t Checked = 0x2611;      // ☑ begins a checked line
inline constexpr char16_t Unchecked = 0x25FB;    // ◻ begins an unchecked line
inline constexpr char16_t Attachment = 0xFFFC;   // where the editor shows an attachment
inline constexpr char16_t PhotoMark = 0x0001;    // a picture while a document is taken apart
inline constexpr char16_t DrawingMark = 0x0002;
inline constexpr char16_t MapMark = 0x0003;
}

// The longest note text (UTF-16 code units) the readers hand to the store: a
// document or markup that would make more is refused, not cut.
inline constexpr qsizetype kMaxNoteTextLength = 8 * 1024 * 1024;

// What the markup reader found. As an ordered list: [text, attachInfo,
// noteInfo or absent, hasTodo or absent, hashes...].
struct MarkupReadResult {
    bool ok = true;                   // false: the markup was refused (not well-formed, entity declarations,
                                      // text longer than kMaxNoteTextLength); all else empty
    QString text;                     // the note text
    QString attachInfo;               // "IMAGE|%d" then "|IMAGE|%d" ..., offsets into text
    std::optional<Data_Note> noteInfo; // from the footer, when there was one
    bool hasTodo = false;             // the markup held an "<en-todo" element
    QStringList hashes;               // the non-empty en-media hashes, in order
};

// What the ODT reader found. As an ordered list: [text, [kinds, attachInfo],
// noteInfo or absent, hasCheckbox or absent, paths...].
struct OdtReadResult {
    bool ok = true;                   // false: content refused (not well-formed, entity declarations,
                                      // text longer than kMaxNoteTextLength); all else empty
    QString text;
    QString kinds;                    // "DRAW|%d", "MAP|%d|lat,lon", later ones with a leading "$"
    QString attachInfo;               // as in MarkupReadResult
    std::optional<Data_Note> noteInfo; // html bit 0x10000 added when hasCheckbox
    bool hasCheckbox = false;
    QStringList paths;                // picture paths inside the package (unsafe ones left out)
};

// What the DOCX writer needs of a note: the footer facts, the body text and the
// attachment columns, as the note store keeps them for the note's idx.
struct DocxNoteSource {
    Data_Note info;        // html: 0x1 photos, 0x10 a map, 0x100 drawings, 0x10000 checkboxes
    QString text;         // the note text
    QString attachinfo;   // "IMAGE|%d", "DRAW|%d", "MAP|%d" pairs joined by "|"
    QString image;        // photo file names joined by "|"
    QString draw;         // drawing file names joined by "|"
    QString map;          // latitude|longitude|address|file name
};

class FunctionText {
public:
    FunctionText();

    // ---- Clean-up ---------------------------------------------------------
    // A one-line title, never empty ("No title" when nothing is left).
    QString cleanupStringForTitle(const QString& text) const;
    // The first line, trimmed, without U+0003, CR and "<br/>", tabs made spaces; null for null.
    QString cleanupString(const QString& text) const;
    // The trailing run of CR, LF, U+00A0 and spaces cut to its first two characters.
    QString cleanupStringForEndLine(const QString& text) const;
    // Without Cc/Cf characters (white space stays, except U+000B and U+000C).
    QString cleanControlString(const QString& text) const;

    // ---- Note-service markup ----------------------------------------------
    // Note text to markup (no enclosing element); checkbox glyphs pass through.
    QString textToHtmlforEvernote(const QString& text) const;
    // Markup back to note text, attachment description, footer record, to-do
    // flag and picture hashes. Markup that is not well-formed XML, or declares
    // entities, gives a result with ok false and everything empty.
    MarkupReadResult getPlainTextFromHTMLforEvernote(const QString& markup) const;
    // MD5 as 32 lower-case hexadecimal digits.
    QString makeMD5(const QByteArray& data) const;
    // 32 hexadecimal digits to the 16 digest bytes; empty when the text does
    // not start with 32 hexadecimal digits.
    QByteArray getHashData(const QString& hex) const;

    // ---- Note-info footer -------------------------------------------------
    // The HTML footer (type 1 is the only caller's value; any type writes it).
    QString getNoteInfoStr(const Data_Note& note, int type) const;
    // The WordprocessingML footer for type 0; a null string for any other type.
    QString getNoteInfoStrForDocx(const Data_Note& note, int type) const;
    // The footer fields found in text; nullopt when it holds none of them.
    std::optional<Data_Note> getNoteInfo(const QString& text) const;
    // text without the footer fields.
    QString removeNoteInfo(const QString& text) const;

    // The tag, lunar-date and date-text services the footer uses. Set once at
    // start-up, before any conversion runs (not synchronized).
    void setNoteInfoServices(const NoteInfoServices& services);
    // The services with every empty member filled by the built-in fallback.
    NoteInfoServices noteInfoServices() const;

    // ---- DOCX writer, ODT reader ------------------------------------------
    // Writes "note.docx" in Library/QuiloFolder/image through zip (not yet
    // created) and returns its path, or a null string. Marks the note's drawing
    // and map files with their EXIF markers on the way.
    QString makeDocxByNote(const DocxNoteSource& note, ZipWriter& zip) const;
    // The same package in memory (the working folder is not used); empty
    // when it cannot be made.
    QByteArray makeDocxDataByNote(const DocxNoteSource& note) const;
    // Writes "[Content_Types].xml" into the working folder.
    bool makeStep1() const;
    // The text of an ODT "content.xml" back to a note.
    OdtReadResult getPlainTextFromODTforGoogleDocs(const QString& contentXml) const;
    // Reads "content.xml" of the ODT package at path (bounded); a null string
    // for a missing, truncated or non-ODT file.
    QString readOdtContentXml(const QString& odtPath) const;

    // ---- Picture markers in EXIF tag 270 (ImageDescription) ---------------
    // Rewrites the JPEG file with the marker; nothing for an empty marker or a
    // missing or empty file. The picture data is copied, never re-encoded.
    void setExifUserCommentWithImagePath(const QString& path, const QString& comment) const;
    // The JPEG data with the marker, or an empty array (empty marker or data, not a JPEG).
    QByteArray setExifUserCommentWithImageData(const QByteArray& jpeg, const QString& comment) const;
    // The text of tag 270, or a null string.
    QString getImageExifUserComment(const QByteArray& jpeg) const;

    // ---- Stored pictures --------------------------------------------------
    // Stores a downloaded picture at most defaultImageWidth wide (JPEG of
    // defaultImageQuality when it is re-encoded); see the implementation.
    void saveImage(const QByteArray& data, const QString& writePath, bool changeType,
                   int defaultImageWidth, double defaultImageQuality) const;
    // The 122 x 122 thumbnail (JPEG quality 0.6) of an image file.
    bool resizeImageForThumbnail(const QString& imagePath, const QString& writePath) const;

private:
    // The DOCX package through zip, opened by create; false when not made.
    bool writeDocx(const DocxNoteSource& note, ZipWriter& zip, const std::function<bool()>& create) const;
    NoteInfoServices services_;
};
